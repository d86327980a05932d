#include "verify/Excerpt.h"

#include "core/TextSearch.h"
#include "verify/markup/Markup.h"

#include <algorithm>

namespace qv {

QString CutExcerpt(const QString& pageText, int matchPosition)
{
    const int length = static_cast<int>(pageText.size());
    const int start = std::max(1, matchPosition - 90);
    const int end = std::min(length, matchPosition + 89);
    return EscapeAngles(middle(pageText, start, end - start + 1));
}

} // namespace qv
