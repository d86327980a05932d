#pragma once

#include "sources/SearchSource.h"

namespace qv {

// The default search sources: the catalogue's engines in the order of asking,
// each as a results page named after the engine, at its default host, asked
// once per keyword, and turned off, for those services no longer answer.
SearchSources catalogueSources();

// The rows of a settings file that never held any: the ready rows, then the
// catalogue's engines; every one turned off.
SearchSources defaultSearchSources();

} // namespace qv
