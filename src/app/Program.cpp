/*
 * Runs a search from settings to notifications and turns what went wrong on the way into warnings
 * and an exit status. restore() loads the settings and takes the folder's lock; the database is
 * opened only by the run that holds it. Command1_Click() tries the lock again if needed, sets up
 * the classic or the modern web, runs the session and then gathers the problems its helpers have
 * left in members. The web, the report and the session are handed plain pointers to objects kept
 * here, so a helper that replaces such an object detaches it first.
 */
#include "app/Program.h"

#include "core/StepFailure.h"
#include "notify/NotificationSettings.h"
#include "notify/ProcessNotifiers.h"
#include "session/CatalogueSources.h"
#include "session/SourceReplies.h"
#include "settings/SettingsRegistry.h"
#include "settings/WebAccessSettings.h"
#include "sources/PagesFoundBefore.h"
#include "sources/StoredSources.h"
#include "verify/KnownPages.h"
#include "verify/Verification.h"
#include "web/ClassicFetchPool.h"
#include "web/ModernFetcher.h"
#include "web/ModernPageSource.h"
#include "web/Prefetch.h"

#include <QDir>

namespace qv {

namespace {

// The lines of the settings file that were left out, the first three named.
QString notSettingsWarning(const QString& file, const QStringList& lines)
{
    // Five such lines give the first three, parted by "; ", and then "; and 2 more"; three or
    // fewer are all named.
    QString named = lines.mid(0, 3).join(QStringLiteral("; "));
    if (lines.size() > 3) {
        named += QStringLiteral("; and %1 more").arg(lines.size() - 3);
    }
    return QStringLiteral("The settings file %1 has lines that are no settings (%2): they were not read and "
                          "are not kept when the settings are saved.")
        .arg(file, named);
}

// Keeps the order of the list. An empty result is a case of its own for prepareWebMode() and
// collectUnansweredWarning().
SearchSources enabledSources(const SearchSources& sources)
{
    SearchSources enabled;
    for (const SearchSource& source : sources) {
        if (source.enabled) {
            enabled << source;
        }
    }
    return enabled;
}

} // namespace

Program::Program(WindowEffects& effects, const QString& reportPath)
    : m_effects(effects), m_fetcher(m_form, effects),
      m_web(m_fetcher), m_context{m_form, effects, m_web, m_pause, m_hosts}, m_report(reportPath),
      m_session(m_context, [this] {
          // The session gets a function, not a finished object: each call builds a VerifyResults
          // on the members as they are then. The history failures and the unchecked pages are
          // handed in from here, and collectWarnings() and collectWebWarnings() read them after
          // the search.
          return VerifyResults(m_context, m_database, m_report, m_historyFailures, &m_unchecked);
      })
{
    // These callbacks capture `this`, as the session's does, so a Program has to stay at the
    // address where it was built.
    m_modernSearch.fetch = [this](const QString& address) { return fetchModern(address); };
    m_modernSearch.expectFetches = [this](const QStringList& addresses) { expectSourceQueries(addresses); };
}

// Defined here, where the types behind the owning pointers are complete, which deleting them
// requires.
Program::~Program() = default;

void Program::restore(WindowGeometry* geometry)
{
    m_restoreWarnings.clear();
    m_searchWarnings.clear();
    // The cases go from a file moved aside, through one unreadable but still in place, to one that
    // merely has stray lines, so at most one of these warnings is given.
    if (!m_store.setAsidePath().isEmpty()) {
        m_restoreWarnings << QStringLiteral(
                                 "The settings file could not be read as settings (%1); it was moved to %2 "
                                 "and the program started from the defaults.")
                                 .arg(m_store.unreadableWhy(), m_store.setAsidePath());
    } else if (m_store.isUnreadable()) {
        m_restoreWarnings << QStringLiteral(
                                 "The settings file %1 could not be read as settings (%2), nor "
                                 "moved aside; it was left as it is and nothing will be saved to it.")
                                 .arg(m_store.filePath(), m_store.unreadableWhy());
    } else if (!m_store.notSettingLines().isEmpty()) {
        m_restoreWarnings << notSettingsWarning(m_store.filePath(), m_store.notSettingLines());
    }
    restoreSettings(m_store, m_form, m_hosts, geometry);
    // A lock that is not obtained does not stop the start: startWarnings() reports it, and
    // Command1_Click() and clearDatabase() try again.
    holdFolder();
    removeLeftoverAppriseFiles(); // they hold the Apprise URLs
}

// Takes the folder's lock unless this run holds it already, and opens the
// database once it does. False while the lock is not this run's.
bool Program::holdFolder()
{
    if (m_lock && m_lock->acquired()) {
        return true;
    }
    m_lock.reset(); // the failed attempt's descriptor goes before the next
    m_lock = std::make_unique<RunLock>(ResultsDatabase::defaultFileName());
    if (m_lock->acquired()) {
        // The return value speaks of the lock alone. A database that does not open leaves
        // m_databaseOpen false, and a search then runs without history. Later calls return at the
        // top, so the open is tried once for the lock this run obtains.
        m_databaseOpen = m_database.open();
    }
    return m_lock->acquired();
}

// Empty when the folder is not in use by another run. The text tells a lock file that could not be
// opened from a lock held by someone else, because only the second goes away by waiting. m_lock is
// used without a test, so folderInUse() may be true only after holdFolder() has made one.
QString Program::folderLockProblem() const
{
    if (!folderInUse()) {
        return {};
    }
    if (!m_lock->heldElsewhere()) {
        return QStringLiteral("Searching is refused: the lock file %1 that keeps two Quorvane runs off one "
                              "folder could not be opened (%2).")
            .arg(m_lock->lockPath(), m_lock->failure());
    }
    // A process id of 0 or less counts as unknown, and the message then leaves the holder out.
    const QString holder = m_lock->holderProcessId() > 0
                               ? QStringLiteral(" (process %1 holds its lock)").arg(m_lock->holderProcessId())
                               : QString();
    return QStringLiteral("Searching is refused while another Quorvane run is using the results database "
                          "%1 of this folder%2; try again when it has ended.")
        .arg(ResultsDatabase::defaultFileName(), holder);
}

// Runs one whole search: lock, web mode, evidence, session, warnings, notifications. The two
// refusals, a lock not obtained and a modern web with nothing to ask, set their own warning and
// exit status and return before the session starts, so no notification is sent for them.
void Program::Command1_Click()
{
    if (m_session.isRunning()) {
        return; // the search under way collects its warnings when it ends
    }
    // Stays false when the search is refused below, which tells a refusal from a search that ran
    // and found nothing.
    m_sessionRan = false;
    if (!holdFolder()) {
        // Without the lock the search would compare with no history and
        // rewrite the other run's report.
        m_searchWarnings = {folderLockProblem()};
        m_exitStatus = ExitStatus::FolderInUse;
        return;
    }
    // Verification fills this list through the pointer given to VerifyResults; without the
    // clearing, the warning would count the pages of earlier searches too.
    m_unchecked.clear();
    if (!prepareWebMode()) {
        return;
    }
    m_sessionRan = true;
    // The modern fetcher is kept when the mode goes back to classic, so the mode decides whether
    // it is passed, not whether it exists.
    m_evidence.begin(m_store, m_form, m_web, m_database, m_web.isModern() ? m_modernFetcher.get() : nullptr,
                     pageListings(), m_context);
    m_session.Command1_Click();
    const QStringList evidenceProblems = m_evidence.end(m_context, m_database);
    // Empties the list before filling it, so the evidence problems have to be added afterwards.
    collectWarnings();
    m_searchWarnings << evidenceProblems;
    notifyAfterSearch();
}

// A notifier that fails is one more warning; it never touches the exit status.
void Program::notifyAfterSearch()
{
    // The path is passed on only if the report was written without a problem; otherwise the
    // notifiers get an empty one.
    const QString writtenReport = m_report.writeProblem().isEmpty() ? m_report.path() : QString();
    const NotificationOutcome outcome =
        m_notifications.afterSearch(loadNotifications(m_store), m_form, writtenReport, QDir::currentPath());
    m_searchWarnings << outcome.failures;
    m_notificationNotes = outcome.notes;
}

void Program::Command3_Click()
{
    m_session.Command3_Click();
    // With one connection there is no prefetch to stop.
    if (m_prefetch) {
        m_prefetch->stop();
    }
}

// False, with the warning said, when the modern web has no source to ask.
bool Program::prepareWebMode()
{
    WebAccessSettings settings = loadWebAccess(m_store);
    // An override beats the stored setting for this run; the change is made to a local copy that
    // is not saved.
    settings.modernWeb = m_webModeOverride.value_or(settings.modernWeb);
    // The web is detached before the object it points to is destroyed. Each search gets a new
    // prefetch, since the last one may have been built over the other mode's fetcher.
    m_web.usePrefetch(nullptr);
    m_prefetch.reset();
    m_sourcesAhead = false;
    // The classic web also takes back the pointers a modern search left in the session and the
    // report, so that old listings do not turn up in a classic report.
    if (!settings.modernWeb) {
        m_web.useModern(nullptr);
        m_session.setModernSearch(nullptr);
        m_report.setListings(nullptr);
        useConnections(m_connectionsOverride.value_or(settings.effectiveConnections()));
        return true;
    }
    useModernFetch(settings.extraCaFile);
    // Must follow useModernFetch(), because it looks at the web's mode and builds on
    // m_modernSource.
    useConnections(m_connectionsOverride.value_or(settings.effectiveConnections()));
    const LoadedSources loaded = loadSearchSources(m_store, defaultSearchSources());
    m_sourceLoadProblems = loaded.problems;
    m_modernSearch.sources = enabledSources(loaded.sources);
    // Problems and listings belong to one search, while m_modernSearch and its callbacks live as
    // long as the program.
    m_modernSearch.problems.clear();
    m_modernSearch.listings.clear();
    usePagesFoundBefore(loadPagesFoundBefore(m_store));
    m_report.setListings(&m_modernSearch.listings);
    m_session.setModernSearch(&m_modernSearch);
    // One additional site is enough to go on without sources. The pages found before do not count
    // here: with them alone the search is refused.
    if (m_modernSearch.sources.isEmpty() && m_form.spiderSites.isEmpty()) {
        // Assigned, not appended: collectWarnings() does not run on this path, so the last
        // search's warnings would otherwise remain.
        m_searchWarnings = m_sourceLoadProblems;
        m_searchWarnings << QStringLiteral("The modern web is on, but no search source is turned on (%1) and "
                                           "no additional site is listed: nothing was searched.")
                                .arg(settingsPlace(QStringLiteral("Tools > Search Sources..."),
                                                   settingSection(SettingKey::SourceCount)));
        m_exitStatus = ExitStatus::NothingAnswered;
        return false;
    }
    return true;
}

// The built-in source reads the history the comparison reads; without a
// database it lists nothing.
void Program::usePagesFoundBefore(bool on)
{
    // An empty function means that the source is off; collectUnansweredWarning() tests the same
    // member to choose its wording.
    m_modernSearch.pagesFoundBefore = nullptr;
    if (on) {
        m_modernSearch.pagesFoundBefore = [this](const QString& keyword) {
            // The database's state is read at each call, not when the function is set.
            return m_databaseOpen ? knownPagesOf(m_database, keyword) : QStringList();
        };
    }
}

// Names the place where a setting is changed: the dialog alone, or with m_namingSections the
// section of the settings file as well.
QString Program::settingsPlace(const QString& dialog, const QString& section) const
{
    return m_namingSections
               ? QStringLiteral("%1, or the section [%2] of the settings file").arg(dialog, section)
               : dialog;
}

// The fetcher is made again only when the extra CA file changed.
void Program::useModernFetch(const QString& extraCaFile)
{
    // Taken down in the reverse order of use: the web lets go of the source, and the source goes
    // before the fetcher it refers to. A prefetch over the old source is already gone, because
    // prepareWebMode() resets it first.
    if (!m_modernFetcher || extraCaFile != m_modernCaFile) {
        m_web.useModern(nullptr);
        m_modernSource.reset();
        ModernFetchSettings settings;
        settings.extraCaFile = extraCaFile;
        m_modernFetcher = std::make_unique<ModernFetcher>(settings);
        m_modernSource = std::make_unique<ModernPageSource>(m_form, m_effects, *m_modernFetcher);
        m_modernCaFile = extraCaFile;
    }
    m_web.useModern(m_modernSource.get());
}

// More than one connection fetches the pages of verification ahead, over
// the web of the search's mode.
void Program::useConnections(int connections)
{
    m_connections = connections;
    // One connection or fewer means no prefetch: prepareWebMode() has detached the old one, and
    // pages are fetched only when asked for.
    if (connections <= 1) {
        return;
    }
    AsyncPageFetch* fetch = m_modernSource.get();
    if (!m_web.isModern()) {
        // The pool is made at the first classic search with several connections and kept for later
        // ones; only the Prefetch over it is new each time.
        if (!m_classicPool) {
            m_classicPool = std::make_unique<ClassicFetchPool>(m_fetcher.planner());
        }
        fetch = m_classicPool.get();
    }
    m_prefetch = std::make_unique<Prefetch>(*fetch, m_effects, connections);
    m_web.usePrefetch(m_prefetch.get());
}

// The robots.txt fetches of the crawl stay one at a time: only the sources'
// queries are fetched ahead.
void Program::expectSourceQueries(const QStringList& addresses)
{
    m_web.expectPages(addresses);
    // Decides the path fetchModern() takes. Six addresses with four connections turn it on; an
    // empty list turns it off again, and with one connection it stays off because there is no
    // prefetch.
    m_sourcesAhead = m_prefetch && !addresses.isEmpty();
}

SourceReply Program::fetchModern(const QString& address)
{
    // The same flag picks the web here and the result below. They must agree, or the body of one
    // fetch would be judged by the outcome of another.
    PageSource& web = m_sourcesAhead ? static_cast<PageSource&>(m_web) : *m_modernSource;
    QString body;
    // A failed fetch becomes a reply that carries the reason, so a source that cannot be reached
    // does not end the search for the others.
    try {
        body = web.FetchPage(address);
    } catch (const StepFailure& failure) {
        SourceReply reply;
        reply.failure = QStringLiteral("%1 could not be fetched (%2).").arg(address, failure.description());
        return reply;
    }
    const FetchResult& result = m_sourcesAhead ? m_prefetch->lastResult() : m_modernSource->lastResult();
    return modernSourceReply(address, body, result);
}

// What only the modern web can have survived.
void Program::collectWebWarnings()
{
    // Called only in modern mode, where useModernFetch() has made the fetcher that is used below.
    m_searchWarnings << m_sourceLoadProblems << m_modernSearch.problems;
    if (!m_modernFetcher->caProblem().isEmpty()) {
        m_searchWarnings << QStringLiteral("The extra CA certificate file %1 could not be used (%2): no "
                                           "https page could be fetched.")
                                .arg(m_modernCaFile, m_modernFetcher->caProblem());
    }
    // A warning without effect on the exit status. One page reads "1 page could not be checked
    // (...): its record was left as it was"; two or more switch all three parts to the plural.
    if (!m_unchecked.isEmpty()) {
        m_searchWarnings
            << QStringLiteral("%1 could not be checked (no answer, an answer that broke off, a time-out, "
                              "a TLS failure, a status that gives no page): %2 left as %3, and listed "
                              "under \"Could Not Be Checked\" in the report.")
                   .arg(m_unchecked.size() == 1 ? QStringLiteral("1 page")
                                                : QStringLiteral("%1 pages").arg(m_unchecked.size()),
                        m_unchecked.size() == 1 ? QStringLiteral("its record was")
                                                : QStringLiteral("their records were"),
                        m_unchecked.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"));
    }
}

// Builds the list and the status anew from what the search left behind. The status starts at Ran
// and the problems of memory, database, history and report raise it to RanWithProblems. The order
// of the checks is also the order in which the warnings are shown.
void Program::collectWarnings()
{
    m_searchWarnings.clear();
    m_exitStatus = ExitStatus::Ran;
    if (m_session.ranOutOfMemory()) {
        m_searchWarnings << QStringLiteral(
            "The search ran out of memory and was ended there, as Stop ends it: the report and the "
            "result lists hold what it had found until then.");
        m_exitStatus = ExitStatus::RanWithProblems;
    }
    const QString database = databaseProblem();
    if (!database.isEmpty()) {
        m_searchWarnings << database;
        m_exitStatus = ExitStatus::RanWithProblems;
    }
    if (!m_historyFailures.isEmpty()) {
        m_searchWarnings << m_historyFailures.describe(ResultsDatabase::defaultFileName());
        m_exitStatus = ExitStatus::RanWithProblems;
    }
    if (!m_report.writeProblem().isEmpty()) {
        m_searchWarnings << QStringLiteral("The report %1 could not be written (%2).")
                                .arg(m_report.path(), m_report.writeProblem());
        m_exitStatus = ExitStatus::RanWithProblems;
    }
    // A full list is reported but leaves the status alone.
    if (m_form.results.refusedAppends() > 0) {
        m_searchWarnings << QStringLiteral(
                                "The candidate list is full (%1 entries): %2 further entries the search "
                                "found (pages, or keywords with their pages) were not checked.")
                                .arg(ListModel::MaxEntries)
                                .arg(m_form.results.refusedAppends());
    }
    if (m_web.isModern()) {
        collectWebWarnings();
    } else if (!m_fetcher.proxyProblem().isEmpty()) {
        m_searchWarnings << QStringLiteral(
                                "The proxy %1 could not be used: %2, so no page was fetched through it.")
                                .arg(m_form.ProxyServer.text(), m_fetcher.proxyProblem());
    }
    // Has to come last: its NothingAnswered replaces a RanWithProblems set above, as the exit
    // status table promises with "wins over 1".
    collectUnansweredWarning();
}

// The keywords that no engine, or no source, answered for.
void Program::collectUnansweredWarning()
{
    QStringList unanswered;
    int keywordLines = 0;
    // Counts every entry that is not Plain as a keyword line and gathers the unanswered ones. With
    // three keyword lines, one unanswered gives a warning that names it; three unanswered give
    // NothingAnswered.
    for (int i = 0; i < m_form.results.count(); ++i) {
        const EntryKind kind = m_form.results.kindAt(i);
        keywordLines += kind != EntryKind::Plain ? 1 : 0;
        if (kind == EntryKind::UnansweredKeywordLine) {
            unanswered << m_form.results.at(i);
        }
    }
    // Without a keyword line nothing can be said to be unanswered. It also keeps the comparisons
    // below from taking 0 of 0 for a total failure.
    if (keywordLines == 0) {
        return;
    }
    const QString sourcesPlace =
        settingsPlace(QStringLiteral("Tools > Search Sources..."), settingSection(SettingKey::SourceCount));
    // With no source turned on, no keyword could be answered, so this is told as a choice of
    // settings and the status stays as it was.
    if (m_web.isModern() && m_modernSearch.sources.isEmpty()) {
        m_searchWarnings << QStringLiteral(
                                "No search source is turned on (%1): only the additional sites were "
                                "crawled%2.")
                                .arg(sourcesPlace,
                                     m_modernSearch.pagesFoundBefore
                                         ? QStringLiteral(", and the pages found before checked")
                                         : QString());
        return;
    }
    const QString asked =
        m_web.isModern() ? QStringLiteral("search source") : QStringLiteral("search engine");
    // The narrower case is tested first: all keywords are unanswered here too, but the advice is
    // to change the web mode, not to look at the network.
    if (unanswered.size() == keywordLines && m_session.catalogueUnreached()) {
        m_searchWarnings << QStringLiteral(
                                "No search engine answered at all: the engines of the catalogue no longer "
                                "answer on today's web (their names are not found, or they refuse the "
                                "connection). To search today's web, turn on the modern web in %1 and the "
                                "sources to ask in %2. The stored pages were left as they were.")
                                .arg(settingsPlace(QStringLiteral("Tools > Web Access..."),
                                                   settingSection(SettingKey::ModernWeb)),
                                     sourcesPlace);
        m_exitStatus = ExitStatus::NothingAnswered;
    } else if (unanswered.size() == keywordLines) {
        // The report is named as untouched only if the session checked no pages.
        m_searchWarnings << QStringLiteral("No %1 answered at all (is the network down or the proxy "
                                           "wrong?): the stored pages %2 left as they were.")
                                .arg(asked, m_session.checkedPages() ? QStringLiteral("were")
                                                                     : QStringLiteral("and the report were"));
        m_exitStatus = ExitStatus::NothingAnswered;
    } else if (!unanswered.isEmpty()) {
        m_searchWarnings << QStringLiteral("No %1 answered for %2: the stored pages of %3 were left as "
                                           "they were.")
                                .arg(asked,
                                     QLatin1Char('"') + unanswered.join(QStringLiteral("\", \"")) +
                                         QLatin1Char('"'),
                                     unanswered.size() == 1 ? QStringLiteral("that keyword")
                                                            : QStringLiteral("those keywords"));
    }
}

QString Program::databaseProblem() const
{
    const QString database = ResultsDatabase::defaultFileName();
    // A database that is not open is reported before its write protection is looked at, so at most
    // one problem is returned. Empty means that history can be read and stored.
    if (!m_databaseOpen) {
        return QStringLiteral("The results database %1 could not be opened (%2): the pages are compared "
                              "with no history and nothing is stored.")
            .arg(database, openFailureReason());
    }
    if (m_database.isReadOnly()) {
        const QString reason = m_database.readOnlyReason();
        return QStringLiteral("The results database %1 is write-protected%2: the changes of a search are not "
                              "stored.")
            .arg(database, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
    }
    return {};
}

QString Program::openFailureReason() const
{
    return m_database.openError();
}

QStringList Program::startWarnings() const
{
    QStringList warnings = m_restoreWarnings;
    // Without the lock the database has not been opened, and databaseProblem() would blame the
    // file for it, so only the lock is reported.
    if (folderInUse()) {
        return warnings << folderLockProblem();
    }
    const QString database = databaseProblem();
    if (!database.isEmpty()) {
        warnings << database;
    }
    return warnings;
}

// The form and the hosts are copied into the store first; the result is that of the sync that
// follows.
bool Program::save(const WindowGeometry* geometry)
{
    saveSettings(m_store, m_form, m_hosts, geometry);
    return m_store.sync();
}

// Returns an empty text on success and otherwise the reason to show. It needs the folder's lock as
// a search does, and tries to take it if another run held it at the start.
QString Program::clearDatabase()
{
    if (!holdFolder()) {
        return folderLockProblem();
    }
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

// Gives the phase that mayRun() judges commands by. Verification is asked about only while a
// search runs.
SearchPhase Program::searchPhase() const
{
    if (!m_session.isRunning()) {
        return SearchPhase::Idle;
    }
    return m_session.isVerifying() ? SearchPhase::Verifying : SearchPhase::Gathering;
}

// True means that the window may close now. Otherwise the search is told to stop and the caller
// has to ask again once it has ended, because it may still be using the objects kept here.
bool Program::stopForClose()
{
    if (searchPhase() == SearchPhase::Idle) {
        return true;
    }
    m_session.Command3_Click();
    return false;
}

} // namespace qv
