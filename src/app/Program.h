#pragma once

#include "app/CommandPolicy.h"
#include "app/ExitStatus.h"
#include "app/SearchEvidence.h"
#include "app/SearchWeb.h"
#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "core/Pause.h"
#include "core/UncheckedPage.h"
#include "notify/AfterSearchNotifications.h"
#include "report/ResultsReport.h"
#include "session/ModernSearch.h"
#include "session/SearchSession.h"
#include "settings/SettingsStore.h"
#include "store/ResultsDatabase.h"
#include "store/RunLock.h"
#include "verify/HistoryFailures.h"
#include "web/PageFetcher.h"

#include <memory>
#include <optional>

namespace qv {

class ClassicFetchPool;
class ModernFetcher;
class ModernPageSource;
class Prefetch;
class WindowEffects;

// Everything one run of the program owns, from the restore to the save: the
// window's elements, the settings store, the results database, the page
// fetcher, the report and the search session. The window and the headless
// run both build on it, so the two cannot drift apart.
class Program
{
public:
    // The report goes to `reportPath`.
    explicit Program(WindowEffects& effects, const QString& reportPath = ResultsReport::defaultPath());
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Restores every element from the settings store and opens the results
    // database. The geometry may be null (no window). When the working
    // folder's lock cannot be taken (folderInUse), the database stays closed.
    void restore(WindowGeometry* geometry);
    // This run does not hold the working folder's lock: another run works on
    // its results database, or the lock could not be taken at all.
    bool folderInUse() const { return m_lock && !m_lock->acquired(); }
    // Why this run may not search, naming the run that holds the folder
    // where it can; "" while this run holds the lock.
    QString folderLockProblem() const;
    // Writes every element back and syncs the store; false when the store
    // could not be written.
    bool save(const WindowGeometry* geometry);

    // Start Search; afterwards warnings() and exitStatus() tell how it went.
    // While the folder's lock is held elsewhere it tries the lock again and,
    // when still refused, searches nothing and says folderLockProblem().
    // The web access settings are read from the store each time: the classic
    // web (the page fetcher and the engine catalogue) or the modern one (the
    // modern fetch and the search sources turned on).
    void Command1_Click();
    // The mode for every later search regardless of the setting; unset
    // follows the setting again.
    void setWebModeOverride(std::optional<bool> modernWeb) { m_webModeOverride = modernWeb; }
    // The connections of every later search regardless of the setting (1 to
    // WebAccessSettings::MaxConnections); unset follows the setting again.
    void setConnectionsOverride(std::optional<int> connections) { m_connectionsOverride = connections; }
    // How many connections the last search fetched its pages over.
    int searchConnections() const { return m_connections; }
    // Whether the last search ran on the modern web.
    bool searchedModernWeb() const { return m_web.isModern(); }
    // The pages the last search could not check (the modern web only).
    const UncheckedPages& uncheckedPages() const { return m_unchecked; }
    // The last Start Search checked pages: false when it was refused, had
    // no source to ask, could ask nothing, or was stopped before.
    bool checkedPages() const { return m_sessionRan && m_session.checkedPages(); }
    // Which sources listed each page of the last search; nullptr when it ran
    // on the classic web.
    const PageListings* pageListings() const { return m_web.isModern() ? &m_modernSearch.listings : nullptr; }
    // The messages name the settings file's sections beside the dialogs that
    // set them, for a run without a window.
    void setNamingSettingsSections(bool naming) { m_namingSections = naming; }
    // What the timeline said of the last search's pages (none with the evidence off).
    const PageHistories& pageHistories() const { return m_evidence.histories(); }
    // Stop: the search ends at its next stop test, and every connection
    // open for pages ahead is cancelled at once.
    void Command3_Click();
    bool isSearching() const { return m_session.isRunning(); }
    SearchPhase searchPhase() const;
    // Whether a window command may run now (app/CommandPolicy.h).
    bool mayRun(WindowCommand command) const { return qv::mayRun(command, searchPhase()); }
    // Closing while a search runs stops the search, and the window closes
    // once it has ended as a stop ends. Whether the window may close (and
    // save) now.
    bool stopForClose();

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
    // (on the modern web: no source) answered at all or no source is turned
    // on, else 1 when the database or the report could not be used or the
    // search ran out of memory, else 0; 4 when a search was refused for the
    // folder's lock.
    ExitStatus exitStatus() const { return m_exitStatus; }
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
    bool holdFolder();
    bool prepareWebMode();
    void useModernFetch(const QString& extraCaFile);
    void usePagesFoundBefore(bool on);
    void useConnections(int connections);
    SourceReply fetchModern(const QString& address);
    void expectSourceQueries(const QStringList& addresses);
    void collectWebWarnings();
    void collectWarnings();
    void notifyAfterSearch();
    QString databaseProblem() const;
    QString settingsPlace(const QString& dialog, const QString& section) const;
    void collectUnansweredWarning();
    QString openFailureReason() const;

    MainForm m_form;
    SettingsStore m_store;
    EngineHosts m_hosts;
    ResultsDatabase m_database;
    bool m_databaseOpen = false;
    WindowEffects& m_effects;
    PageFetcher m_fetcher;
    std::unique_ptr<ModernFetcher> m_modernFetcher;
    std::unique_ptr<ModernPageSource> m_modernSource;
    QString m_modernCaFile; // the extra CA file m_modernFetcher was made with
    std::unique_ptr<ClassicFetchPool> m_classicPool;
    std::unique_ptr<Prefetch> m_prefetch; // after the fetches it uses: it goes first
    int m_connections = 1;
    bool m_sourcesAhead = false; // the sources' queries of a pass are fetched through m_prefetch
    SearchWeb m_web;
    std::optional<bool> m_webModeOverride;
    std::optional<int> m_connectionsOverride;
    ModernSearch m_modernSearch;
    QStringList m_sourceLoadProblems;
    UncheckedPages m_unchecked;
    ClockPause m_pause;
    Context m_context;
    ResultsReport m_report;
    HistoryFailures m_historyFailures;
    SearchSession m_session;
    SearchEvidence m_evidence;
    std::unique_ptr<RunLock> m_lock;
    AfterSearchNotifications m_notifications;
    QStringList m_notificationNotes;
    QStringList m_restoreWarnings;
    QStringList m_searchWarnings;
    ExitStatus m_exitStatus = ExitStatus::Ran;
    bool m_sessionRan = false; // the last Start Search got as far as the session
    bool m_namingSections = false;
};

} // namespace qv
