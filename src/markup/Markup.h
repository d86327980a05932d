#pragma once

#include <QString>

namespace qv {

// The text with every tag ("<" up to and including the next ">") removed.
QString StripTags(const QString& text);

// The text with every "<" written as "&lt;" and every ">" as "&gt;".
QString EscapeAngles(const QString& text);

} // namespace qv
