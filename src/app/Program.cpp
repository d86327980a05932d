#include "app/Program.h"

#include "core/StepFailure.h"
#include "notify/NotificationSettings.h"
#include "verify/Verification.h"

#include <QDir>

namespace qv {

Program::Program(WindowEffects& effects)
    : m_fetcher(m_form, effects), m_context{m_form, effects, m_fetcher, m_pause, m_hosts},
      m_session(m_context, [this] { return VerifyResults(m_context, m_database, m_report); })
{}

void Program::restore(WindowGeometry* geometry)
{
    m_restoreWarnings.clear();
    m_searchWarnings.clear();
    if (!m_store.setAsidePath().isEmpty()) {
        m_restoreWarnings << QStringLiteral(
                                 "The settings file could not be read as settings; it was moved to %1 "
                                 "and the program started from the defaults.")
                                 .arg(m_store.setAsidePath());
    } else if (m_store.isUnreadable()) {
        m_restoreWarnings << QStringLiteral("The settings file %1 could not be read as settings, nor moved "
                                            "aside; it was left as it is and nothing will be saved to it.")
                                 .arg(m_store.filePath());
    }
    RestoreSettings(m_store, m_form, m_hosts, geometry);
    if (!m_lock) {
        m_lock = std::make_unique<RunLock>(ResultsDatabase::defaultFileName());
    }
    m_databaseOpen = !folderInUse() && m_database.open();
}

void Program::Command1_Click()
{
    if (m_session.isRunning()) {
        return; // the search under way collects its warnings when it ends
    }
    m_session.Command1_Click();
    collectWarnings();
    notifyAfterSearch();
}

// A notifier that fails is one more warning; it never touches the exit status.
void Program::notifyAfterSearch()
{
    const NotificationOutcome outcome =
        m_notifications.afterSearch(LoadNotifications(m_store), m_form, m_report.path(), QDir::currentPath());
    m_searchWarnings << outcome.failures;
    m_notificationNotes = outcome.notes;
}

void Program::collectWarnings()
{
    m_searchWarnings.clear();
    m_exitStatus = 0;
    if (m_session.ranOutOfMemory()) {
        m_searchWarnings << QStringLiteral(
            "The search ran out of memory and was ended there, as Stop ends it: the report and the "
            "result lists hold what it had found until then.");
        m_exitStatus = 1;
    }
    const QString database = databaseProblem();
    if (!database.isEmpty()) {
        m_searchWarnings << database;
        m_exitStatus = 1;
    }
    if (!m_report.writeProblem().isEmpty()) {
        m_searchWarnings << QStringLiteral("The report %1 could not be written (%2).")
                                .arg(m_report.path(), m_report.writeProblem());
        m_exitStatus = 1;
    }
    if (m_form.results.refusedAppends() > 0) {
        m_searchWarnings << QStringLiteral(
                                "The candidate list is full (%1 entries): %2 further entries the search "
                                "found (pages, or keywords with their pages) were not checked.")
                                .arg(ListModel::MaxEntries)
                                .arg(m_form.results.refusedAppends());
    }
    if (!m_fetcher.proxyProblem().isEmpty()) {
        m_searchWarnings << QStringLiteral(
                                "The proxy %1 could not be used: %2, so no page was fetched through it.")
                                .arg(m_form.ProxyServer.text(), m_fetcher.proxyProblem());
    }
    QStringList unanswered;
    int keywordLines = 0;
    for (int i = 0; i < m_form.results.count(); ++i) {
        const EntryKind kind = m_form.results.kindAt(i);
        keywordLines += kind != EntryKind::Plain ? 1 : 0;
        if (kind == EntryKind::UnansweredKeywordLine) {
            unanswered << m_form.results.at(i);
        }
    }
    if (keywordLines > 0 && unanswered.size() == keywordLines) {
        m_searchWarnings << QStringLiteral(
            "No search engine answered at all (is the network down or the proxy "
            "wrong?): the stored pages were left as they were.");
        m_exitStatus = 3;
    } else if (!unanswered.isEmpty()) {
        m_searchWarnings << QStringLiteral(
                                "No search engine answered for %1: the stored pages of %2 were left as "
                                "they were.")
                                .arg(QLatin1Char('"') + unanswered.join(QStringLiteral("\", \"")) +
                                         QLatin1Char('"'),
                                     unanswered.size() == 1 ? QStringLiteral("that keyword")
                                                            : QStringLiteral("those keywords"));
    }
}

QString Program::databaseProblem() const
{
    const QString database = ResultsDatabase::defaultFileName();
    if (!m_databaseOpen) {
        return QStringLiteral("The results database %1 could not be opened (%2): the pages are compared "
                              "with no history and nothing is stored.")
            .arg(database, openFailureReason());
    }
    if (m_database.isReadOnly()) {
        return QStringLiteral("The results database %1 is write-protected: the changes of a search are not "
                              "stored.")
            .arg(database);
    }
    return {};
}

QString Program::openFailureReason() const
{
    return folderInUse() ? QStringLiteral("another Quorvane run is using it") : m_database.openError();
}

QStringList Program::startWarnings() const
{
    QStringList warnings = m_restoreWarnings;
    const QString database = databaseProblem();
    if (!database.isEmpty()) {
        warnings << database;
    }
    return warnings;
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
            .arg(ResultsDatabase::defaultFileName(), openFailureReason());
    }
    try {
        m_database.ClearTables();
    } catch (const StepFailure& failure) {
        return QStringLiteral("The results database %1 could not be cleared (%2), so nothing was erased.")
            .arg(ResultsDatabase::defaultFileName(), failure.description());
    }
    return {};
}

} // namespace qv
