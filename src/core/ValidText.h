#pragma once

#include <QString>
#include <QStringView>

namespace qv {

// Whether the text is whole Unicode: no lone surrogate (as a JSON "\ud800"
// gives), and no U+FFFD, which a decoder puts where bytes were no valid
// text. Such a text would be stored one way and listed another.
bool isValidText(QStringView text);

// The text with every lone surrogate replaced by U+FFFD, so that it can be
// written out as UTF-8.
QString withLoneSurrogatesReplaced(const QString& text);

} // namespace qv
