#pragma once

#include <QString>

namespace qv {

// The text shown for a confirmed page: up to 90 characters before the match
// at the 1-based position and 90 from the match on, with "<" and ">" escaped.
QString cutExcerpt(const QString& pageText, qsizetype matchPosition);

} // namespace qv
