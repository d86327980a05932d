#pragma once

namespace qv {

class FailureRule;
struct Context;

// Crawls the additional sites of spiderSites to the depth chosen in
// spiderLevel and appends the sites and the pages found to results, below
// the keyword line of the current pass. The crawl lists level1 and level2
// keep everything found for the whole run and are appended whole.
void CrawlAdditionalSites(Context& context, FailureRule& rule);

} // namespace qv
