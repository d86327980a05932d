#pragma once

namespace qv {

struct BatchOptions;

// One whole search without a window: restore, Start Search, save. Returns the
// exit status: 0, or 1 when the results database could not be opened.
int RunBatch(const BatchOptions& options);

} // namespace qv
