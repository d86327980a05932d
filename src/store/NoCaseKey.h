#pragma once

#include <QString>

namespace qv {

// How the connection's NOCASE collation folds letter case.
enum class CaseFolding
{
    Ascii,   // SQLite's own NOCASE: A-Z only
    Unicode, // the collation installed by installUnicodeNoCase
};

// A text that two values share exactly when the collation finds them equal,
// for regular text (see isRegularText).
QString noCaseKey(const QString& text, CaseFolding folding);

// Whether the text converts to and from UTF-8 unchanged and holds no NUL, so
// that noCaseKey agrees with the collation. Other values are looked up by the
// database itself.
bool isRegularText(const QString& text);

} // namespace qv
