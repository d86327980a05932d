#pragma once

#include "sources/SourceAnswer.h"

#include <functional>

namespace qv {

class PageSource;
struct SearchSource;

// What one fetch of a source's address brought.
struct SourceReply
{
    QString body;
    int httpStatus = UnknownHttpStatus;
    QString failure; // why the fetch failed, "" when it did not
};

using SourceFetch = std::function<SourceReply(const QString& address)>;

// Fetches through a page source, which tells no status: a page source's
// failed step becomes the reply's failure.
SourceFetch fetchThrough(PageSource& web);

// Asks the source once for the query text (as typed; the template encodes
// it), whether or not it is ticked, and reads its answer.
SourceAnswer trySource(const SearchSource& source, const QString& queryText, const SourceFetch& fetch);

// How many of the links trySummary lists.
inline constexpr qsizetype TryLinksShown = 5;

// For the user: how many links came back and, a line each, the first of
// them; or why none did.
QString trySummary(const SourceAnswer& answer);

} // namespace qv
