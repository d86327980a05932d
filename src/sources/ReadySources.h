#pragma once

#include "sources/SearchSource.h"

namespace qv {

// Where the local metasearch that scripts/local-metasearch.sh runs answers.
inline const QString LocalMetasearchAddress =
    QStringLiteral("http://127.0.0.1:8888/search?q={query}&format=json");

// Rows ready to be turned on, each turned off and with a line that says what
// it is: services of other people that, by their public documentation,
// answer without an account (a feed and JSON interfaces), and the local
// metasearch. Those services may change or refuse programs at any time;
// Try shows whether one answers today.
SearchSources readySources();

} // namespace qv
