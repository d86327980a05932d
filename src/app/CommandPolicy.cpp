#include "app/Program.h"

namespace qv {

bool Program::mayRun(WindowCommand command, SearchPhase phase)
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

SearchPhase Program::searchPhase() const
{
    if (!m_session.isRunning()) {
        return SearchPhase::Idle;
    }
    return m_session.isVerifying() ? SearchPhase::Verifying : SearchPhase::Gathering;
}

bool Program::stopForClose()
{
    if (searchPhase() == SearchPhase::Idle) {
        return true;
    }
    m_session.Command3_Click();
    return false;
}

} // namespace qv
