#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class ListModel;
struct Context;

// Each fetches one page through the context's web and appends the links it
// keeps to a list; each returns an empty text. A failure of the fetch passes
// to the caller; failures after the first link is taken are skipped.

// Absolute http and file links of an engine's result page into `results`,
// without links holding the engine tag, duplicates and excluded sites.
QString HarvestEngineLinks(Context& context, const QString& address, const QString& engineTag);

// Each link appended to `results` as the engine harvest appends its links:
// not when `results` holds it already or it names an excluded site.
void AppendCandidateLinks(Context& context, const QStringList& links);

// The links of one page of an additional site into `target`: absolute links
// into the page's address, and relative links prefixed with it.
// Only links `mayCrawl` accepts are kept, when it is given.
using CrawlFilter = std::function<bool(const QString& address)>;
QString SpiderSite(Context& context, const QString& pageAddress, ListModel& target,
                   const CrawlFilter& mayCrawl = {});

// The article links of a newsgroup result page into `results`.
QString HarvestNewsLinks(Context& context, const QString& address, const QString& filterText);

} // namespace qv
