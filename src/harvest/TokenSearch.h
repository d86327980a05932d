#pragma once

#include <QString>

namespace qv {

// The same position as positionOf(text, token, from): the first occurrence
// of `token` at or after the 1-based `from`, letter case ignored, 0 when
// there is none. Candidates are found by the token's first character in one
// tight pass, so a long page costs little more than reading it once.
qsizetype positionOfToken(const QString& text, const QString& token, qsizetype from);

// The same answer as containsText(text, token), found the same way.
inline bool containsToken(const QString& text, const QString& token)
{
    return positionOfToken(text, token, 1) > 0;
}

} // namespace qv
