#pragma once

#include <QString>

namespace qv {

// The text with every tag ("<" up to and including the next ">") removed.
QString StripTags(const QString& text);

// The text with every "<" written as "&lt;" and every ">" as "&gt;".
QString EscapeAngles(const QString& text);

// Undoes EscapeAngles: every "&lt;" becomes "<" and every "&gt;" becomes ">",
// and nothing else changes. An excerpt is stored escaped; this gives it back
// as it stood on the page (where the page itself wrote "&lt;" as text, that
// text cannot be told from an escaped "<" and comes back as "<").
QString unescapeAngles(const QString& text);

} // namespace qv
