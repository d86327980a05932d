#pragma once

#include <QString>

namespace qv {

struct BatchOptions;

// One whole search without a window: restore, Start Search, save. Returns the
// exit status: 0; 1 when the results database or the report could not be
// used or the settings not saved; 3 when no search engine (on the modern
// web: no search source) answered at all, or the modern web has no source
// turned on (nothing is searched); 4 when another run holds the working
// folder, or its lock cannot be taken (nothing is searched or saved);
// 128 + the signal's number after Ctrl-C, SIGTERM, SIGHUP or SIGQUIT, each
// of which stops the search as Stop does. The report goes to `reportPath`.
int runBatchSearch(const BatchOptions& options, const QString& reportPath);

} // namespace qv
