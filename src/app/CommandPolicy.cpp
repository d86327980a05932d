#include "app/CommandPolicy.h"

namespace qv {

bool mayRun(WindowCommand command, SearchPhase phase)
{
    switch (command) {
    case WindowCommand::StartSearch:
    case WindowCommand::NewSession:
    case WindowCommand::ExportResults:
    case WindowCommand::ClearDatabase:
    // A modal dialog opened inside the search's wait would hold the search
    // until it closed.
    case WindowCommand::ChangeSettings:
        return phase == SearchPhase::Idle;
    case WindowCommand::SaveResultsPage:
        return phase != SearchPhase::Verifying;
    }
    return false;
}

} // namespace qv
