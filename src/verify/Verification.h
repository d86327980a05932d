#pragma once

#include "core/UncheckedPage.h"

namespace qv {

class HistoryFailures;
class ResultsDatabase;
class ResultsReport;
struct Context;

// Fetches every page of the candidate list again, confirms or not that the
// keyword of its section stands on it, sorts the outcome against the history
// and writes the report. Returns when every entry is handled or a stop was
// noticed, with the report closed; the result is always false. What the
// database could not do is noted in `failures`, which is emptied first. A
// page the web could not check (its uncheckedReason) keeps its record as it
// is and goes to the report's block of its own and to `unchecked`, when given.
bool VerifyResults(Context& context, ResultsDatabase& database, ResultsReport& report,
                   HistoryFailures& failures, UncheckedPages* unchecked = nullptr);

} // namespace qv
