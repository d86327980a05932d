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

} // namespace qv
