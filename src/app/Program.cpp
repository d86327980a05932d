#include "app/Program.h"

#include "core/FailureRule.h"
#include "verify/Verification.h"

namespace qv {

Program::Program(WindowEffects& effects)
    : m_fetcher(m_form, effects), m_context{m_form, effects, m_fetcher, m_pause, m_hosts},
      m_session(m_context, [this] { return VerifyResults(m_context, m_database, m_report); })
{}

void Program::restore(WindowGeometry* geometry)
{
    RestoreSettings(m_store, m_form, m_hosts, geometry);
    m_databaseOpen = m_database.open();
}

bool Program::save(const WindowGeometry* geometry)
{
    SaveSettings(m_store, m_form, m_hosts, geometry);
    return m_store.sync();
}

QString Program::clearDatabase()
{
    if (!m_databaseOpen) {
        return QStringLiteral("The results database %1 could not be opened (%2), so nothing was erased.")
            .arg(ResultsDatabase::defaultFileName(), m_database.openError());
    }
    QString failure;
    FailureRule rule;
    rule.step([&] {
        try {
            m_database.ClearTables();
        } catch (const StepFailure& error) {
            failure = error.description();
            throw;
        }
    });
    if (rule.failureCount() > 0) {
        return QStringLiteral("The results database %1 could not be cleared (%2), so nothing was erased.")
            .arg(ResultsDatabase::defaultFileName(), failure);
    }
    return {};
}

} // namespace qv
