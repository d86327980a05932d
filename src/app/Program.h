#pragma once

#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "core/Pause.h"
#include "notify/AfterSearchNotifications.h"
#include "report/ResultsReport.h"
#include "session/SearchSession.h"
#include "settings/SettingsStore.h"
#include "store/ResultsDatabase.h"
#include "store/RunLock.h"
#include "web/PageFetcher.h"

#include <memory>

namespace qv {

class WindowEffects;

// Everything one run of the program owns, from the restore to the save: the
// window's elements, the settings store, the results database, the page
// fetcher, the report and the search session. The window and the headless
// run both build on it, so the two cannot drift apart.
class Program
{
public:
    explicit Program(WindowEffects& effects);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Restores every element from the settings store and opens the results
    // database. The geometry may be null (no window). When another run
    // holds the working folder (folderInUse), the database stays closed.
    void restore(WindowGeometry* geometry);
    // Another run of the program works on this folder's results database.
    bool folderInUse() const { return m_lock && !m_lock->acquired(); }
    // Writes every element back and syncs the store; false when the store
    // could not be written.
    bool save(const WindowGeometry* geometry);

    // Start Search; afterwards warnings() and exitStatus() tell how it went.
    void Command1_Click();
    void Command3_Click() { m_session.Command3_Click(); }
    bool isSearching() const { return m_session.isRunning(); }

    // Erases the history, Gone then Current, all or nothing. Returns "" when
    // done, else why nothing was erased.
    QString clearDatabase();

    // What went wrong in the last search (or the restore before it) that the
    // run survived but the user must know: one plain-text line each.
    QStringList warnings() const { return m_restoreWarnings + m_searchWarnings; }
    // The lines of warnings() that the search itself found.
    const QStringList& searchWarnings() const { return m_searchWarnings; }
    // What the user must know right after the restore: a settings file set
    // aside, a results database that cannot be used.
    QStringList startWarnings() const;
    // The exit status the headless run derives from them: 3 when no engine
    // answered at all, else 1 when the database or the report could not be
    // used or the search ran out of memory, else 0.
    int exitStatus() const { return m_exitStatus; }
    // What the notifiers after the last search sent where (secrets masked);
    // the ones that failed are among searchWarnings().
    const QStringList& notificationNotes() const { return m_notificationNotes; }
    // What a desktop notification's "Open Report" does.
    void setReportOpener(DesktopNotifier::ReportOpener opener)
    {
        m_notifications.setReportOpener(std::move(opener));
    }

    MainForm& form() { return m_form; }
    const MainForm& form() const { return m_form; }
    SettingsStore& store() { return m_store; }
    ResultsDatabase& database() { return m_database; }
    bool databaseOpen() const { return m_databaseOpen; }
    QString reportPath() const { return m_report.path(); }

private:
    void collectWarnings();
    void notifyAfterSearch();
    QString databaseProblem() const;
    QString openFailureReason() const;

    MainForm m_form;
    SettingsStore m_store;
    EngineHosts m_hosts;
    ResultsDatabase m_database;
    bool m_databaseOpen = false;
    PageFetcher m_fetcher;
    ClockPause m_pause;
    Context m_context;
    ResultsReport m_report;
    SearchSession m_session;
    std::unique_ptr<RunLock> m_lock;
    AfterSearchNotifications m_notifications;
    QStringList m_notificationNotes;
    QStringList m_restoreWarnings;
    QStringList m_searchWarnings;
    int m_exitStatus = 0;
};

} // namespace qv
