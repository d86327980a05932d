#pragma once

#include "harvest/Harvesters.h"

namespace qv {

class FailureRule;
struct Context;

// Crawls the additional sites of spiderSites to the depth chosen in
// spiderLevel and appends the sites and the pages found to results, below
// the keyword line of the current pass. The crawl lists level1 and level2
// keep everything found for the whole run and are appended whole. When
// `mayCrawl` is given, an address it refuses is neither fetched nor appended.
void CrawlAdditionalSites(Context& context, FailureRule& rule, const CrawlFilter& mayCrawl = {});

} // namespace qv
