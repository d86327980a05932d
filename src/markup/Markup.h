#pragma once

#include <QString>

namespace qv {

// The text with every tag ("<" up to and including the next ">") removed.
QString StripTags(const QString& text);

// The text with every "<" written as "&lt;" and every ">" as "&gt;".
QString EscapeAngles(const QString& text);

// Undoes EscapeAngles: every "&lt;" reads "<" again and every "&gt;" ">".
// An "&lt;" that stood on the page itself comes out as "<" too, as a
// browser shows it.
QString UnescapeAngles(const QString& text);

} // namespace qv
