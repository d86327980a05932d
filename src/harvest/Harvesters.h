#pragma once

#include <QString>

namespace qv {

class ListModel;
struct Context;

// Each fetches one page through the context's web and appends the links it
// keeps to a list; each returns an empty text. A failure of the fetch passes
// to the caller; failures after the first link is taken are skipped.

// Absolute http and file links of an engine's result page into `results`,
// without links holding the engine tag, duplicates and excluded sites.
QString HarvestEngineLinks(Context& context, const QString& address, const QString& engineTag);

// The links of one page of an additional site into `target`: absolute links
// into the page's address, and relative links prefixed with it.
QString SpiderSite(Context& context, const QString& pageAddress, ListModel& target);

// The article links of a newsgroup result page into `results`.
QString HarvestNewsLinks(Context& context, const QString& address, const QString& filterText);

} // namespace qv
