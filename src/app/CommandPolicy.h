#pragma once

namespace qv {

// The window's commands whose use depends on a running search.
enum class WindowCommand
{
    StartSearch,
    NewSession,
    SaveResultsPage,
    ExportResults,
    ClearDatabase,
    ChangeSettings // the Tools menu's dialogs
};

// Where a search stands: none runs, its links are being gathered, or its
// pages are being verified (and the report written).
enum class SearchPhase
{
    Idle,
    Gathering,
    Verifying
};

// Whether a window command may run in a phase. While a search runs, Start
// Search, New Session, Export Results and Clear Database wait for its end:
// they act on what it is filling. Save Results Page waits only while
// verification writes the report; while the links are gathered the report
// is the last search's.
bool mayRun(WindowCommand command, SearchPhase phase);

} // namespace qv
