#include "verify/Excerpt.h"

#include "core/TextSearch.h"
#include "markup/Markup.h"

#include <algorithm>

namespace qv {

// The window is counted in UTF-16 units; an end of it that would split a
// surrogate pair leaves the whole pair out, so that the excerpt never holds
// half a character and never passes 180 units.
QString cutExcerpt(const QString& pageText, qsizetype matchPosition)
{
    const qsizetype length = pageText.size();
    qsizetype start = std::max<qsizetype>(1, matchPosition - 90);
    qsizetype end = std::min(length, matchPosition + 89);
    if (start > 1 && start < matchPosition && pageText.at(start - 1).isLowSurrogate() &&
        pageText.at(start - 2).isHighSurrogate()) {
        ++start;
    }
    if (end > matchPosition && end < length && pageText.at(end - 1).isHighSurrogate() &&
        pageText.at(end).isLowSurrogate()) {
        --end;
    }
    return EscapeAngles(middle(pageText, start, end - start + 1));
}

} // namespace qv
