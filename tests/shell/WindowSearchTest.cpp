/*
 * Drives whole searches through the real window against a web server on the loopback interface,
 * and checks what the window shows, what it fetches and what it leaves behind. init() publishes
 * one engine answer and two linked pages, points the engine hosts at that server and opens the
 * window. A test then arms watch(), if it needs to look or act in mid-search, and calls
 * clickStartSearch(), which comes back once the search has ended. In between, a timer served by
 * the search's own waiting stores glimpses of the window and runs the test's action. The
 * assertions afterwards compare those glimpses, the lists, the report file, the shown messages and
 * the paths the server was asked for.
 */
#include "WindowHarness.h"
#include "core/EngineHosts.h"
#include "session/EngineCatalogue.h"
#include "shell/ClipPlayer.h"
#include "shell/Dialogs.h"
#include "shell/FramePacer.h"
#include "store/ResultsDatabase.h"
#include "store/RunLock.h"
#include "support/RootSetups.h"
#include "support/StoredHistory.h"
#include "support/loopback/LoopbackWeb.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

// What the window showed at one moment of a search.
struct Glimpse
{
    // Caption of the start button: "Start Search" when idle, "Searching" while a search runs.
    QString command1;
    bool command1Enabled = false;
    bool command3Shown = false;
    QString searchAnim; // the clip's file name while shown, "" while hidden
    // Encoded as searchAnim is; this clip belongs to the verification phase, so it stays empty
    // while the engines are being asked.
    QString animation2;
    // True when either of the two clips plays, without telling which.
    bool clipsPlaying = false;
    QString label;
    // Starts out true so that a false can only come from the window; both menu entries are held
    // back while a search runs.
    bool newSessionEnabled = true;
    bool exportEnabled = true;
    bool paced = false;
};

// Asks isHidden(), which tells whether the clip itself was hidden, and so does not depend on its
// parents being on screen. Keeps what follows the last slash: "/data/search.avi" gives
// "search.avi".
QString shownClip(const ClipPlayer* clip)
{
    return clip->isHidden() ? QString() : clip->loadedFile().section(QLatin1Char('/'), -1);
}

QString engineAddressPath(int engine)
{
    return EngineAddress(engineTable().at(engine), QString(), QStringLiteral("acme")).mid(7);
}

} // namespace

class WindowSearchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowHarness> m_harness;
    std::unique_ptr<LoopbackWeb> m_web;
    // Emptied in init() alone, so a test that watches adds to one list, in the order of time.
    QList<Glimpse> m_glimpses;
    QTimer m_watch;
    // Runs after the glimpse of the same turn is stored, so that glimpse still shows the window as
    // it was before the action.
    std::function<void()> m_atGlimpse;

    WindowHarness& h() { return *m_harness; }
    QString p1() const { return m_web->url(QStringLiteral("/p1.html")); }
    QString p2() const { return m_web->url(QStringLiteral("/p2.html")); }

    // Reads the window through object names and uses what it finds without a null check, so the
    // window must be open and the names must match. Works during a search and after it; the tests
    // call it once more at the end to see the idle state.
    Glimpse glimpse()
    {
        Glimpse seen;
        auto* start = h().find<QPushButton>(QStringLiteral("Command1"));
        seen.command1 = start->text();
        seen.command1Enabled = start->isEnabled();
        seen.command3Shown = !h().find<QPushButton>(QStringLiteral("Command3"))->isHidden();
        auto* searchAnim = h().find<ClipPlayer>(QStringLiteral("searchAnim"));
        auto* animation2 = h().find<ClipPlayer>(QStringLiteral("Animation2"));
        seen.searchAnim = shownClip(searchAnim);
        seen.animation2 = shownClip(animation2);
        seen.clipsPlaying = searchAnim->isPlaying() || animation2->isPlaying();
        seen.label = h().find<QLabel>(QStringLiteral("ProgressLabel"))->text();
        seen.newSessionEnabled =
            h().window().findChild<QAction*>(QStringLiteral("mnuNewSession"))->isEnabled();
        seen.exportEnabled =
            h().window().findChild<QAction*>(QStringLiteral("mnuExportResults"))->isEnabled();
        seen.paced = h().window().findChild<FramePacer*>()->isPacing();
        return seen;
    }

    // Looks at the window at every turn of the fetcher's wait.
    void watch(std::function<void()> atGlimpse = {})
    {
        m_atGlimpse = std::move(atGlimpse);
        // An interval of 0 makes the timer due each time the event loop turns. The search runs
        // inside the click, so these turns come from the loop that spins while it waits.
        m_watch.setInterval(0);
        // Each call adds a connection and cleanup() removes them, so arm this once per test; a
        // second call would store every glimpse twice and run the action twice per turn.
        QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this] {
            // Turns outside a search are dropped, so the first stored glimpse already belongs to a
            // running one.
            if (!h().program().isSearching()) {
                return;
            }
            m_glimpses << glimpse();
            if (m_atGlimpse) {
                m_atGlimpse();
            }
        });
        m_watch.start();
    }

    // The click returns when the search is over or was refused, so the caller can check final
    // state on the next line. The timer is stopped here as well: a second search in the same test
    // runs unwatched unless it is started again.
    void clickStartSearch()
    {
        h().window().findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
        QTest::mouseClick(h().find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        m_watch.stop();
    }

private Q_SLOTS:
    // The order matters: the server must be started before p1(), p2() and host() can name its
    // address, and the settings must be stored before open(), which restores them.
    void init()
    {
        m_harness = std::make_unique<WindowHarness>();
        m_web = std::make_unique<LoopbackWeb>();
        QVERIFY(m_web->start());
        m_glimpses.clear();
        const QByteArray links =
            "<a href=\"" + p1().toUtf8() + "\">one</a> <a href=\"" + p2().toUtf8() + "\">two</a>";
        // Engine 0 is the one engine with an answer here; a test that needs another sets its page
        // itself.
        m_web->setPage(engineAddressPath(0), links);
        // The keyword stands in the first page and not in the second. Both therefore reach the
        // results list as links, but p1 alone passes verification into the list of new pages.
        m_web->setPage(QStringLiteral("/p1.html"), "<html><b>Acme</b> widgets</html>");
        m_web->setPage(QStringLiteral("/p2.html"), "<html>nothing of the sort</html>");
        const QString host = m_web->host();
        h().storeSettings([host](MainForm& form, EngineHosts& hosts) {
            for (const QString& key : EngineHosts::keys()) {
                // Redirects each engine key to the loopback server, so the engine queries go there
                // and not to the public hosts.
                hosts.setHost(key, host);
            }
            form.trademarks.append(QStringLiteral("acme"));
            form.timeOutAdjustSlider.setValue(1);
        });
        h().open();
    }

    // The timer goes first because its slot reaches into the harness, and m_watch itself lives on
    // into the next test. The window goes before the server it fetches from; plain member
    // destruction would take them the other way round.
    void cleanup()
    {
        m_watch.stop();
        m_watch.disconnect();
        m_harness.reset();
        m_web.reset();
    }

    // The window sets up both clips while it idles after it is shown, so a
    // search that blocks the window's thread (as a pause of the failure rule
    // or a notifier's wait does) finds their pipelines ready instead of
    // starving one that waits for that thread: the clip keeps its frames.
    void theClipsAreReadyBeforeTheSearchNeedsThem()
    {
        auto* searchAnim = h().find<ClipPlayer>(QStringLiteral("searchAnim"));
        auto* animation2 = h().find<ClipPlayer>(QStringLiteral("Animation2"));
        QTRY_VERIFY_WITH_TIMEOUT(searchAnim->isPrepared() && animation2->isPrepared(), 10000);
        // A Qt message handler is a plain function pointer, so the lambda cannot capture and its
        // state has to be static. The counter is atomic because messages can come from the media
        // threads, and it is zeroed on the next line since a static keeps its value.
        static QAtomicInt starved;
        starved = 0;
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (text.contains(QLatin1String("main thread blocked"))) {
                    starved.ref();
                }
                // Passes each message on, so the test log still receives it.
                previous(type, context, text);
            });
        bool blocked = false;
        watch([&] {
            // Blocks once, at the first turn that shows the verification clip; sleeping at each
            // turn would stretch the test by 1.5 seconds a time.
            if (!blocked && !animation2->isHidden()) {
                blocked = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
        });
        clickStartSearch();
        // Put back before the checks, because a failing QVERIFY returns from the test and would
        // leave the handler installed.
        qInstallMessageHandler(previous);
        // Without this, a search that never showed the clip would pass with a count of 0.
        QVERIFY(blocked);
        QCOMPARE(starved.loadRelaxed(), 0);
    }

    void aWholeSearchFromTheClickToTheFilledResults()
    {
        watch();
        clickStartSearch();

        QVERIFY(!m_glimpses.isEmpty());
        const Glimpse first = m_glimpses.constFirst();
        QCOMPARE(first.command1, QStringLiteral("Searching"));
        QVERIFY(!first.command1Enabled);
        QVERIFY(first.command3Shown);
        QCOMPARE(first.searchAnim, QStringLiteral("Filecopy.avi"));
        QCOMPARE(first.animation2, QString());
        QCOMPARE(first.label, QStringLiteral("Searching Infoseek for acme"));
        QVERIFY(!first.newSessionEnabled);
        QVERIFY(!first.exportEnabled);
        // Finds the first glimpse of the second phase, recognised by its clip; the clip of the
        // first phase must be gone by then.
        const auto verifying = std::find_if(m_glimpses.cbegin(), m_glimpses.cend(),
                                            [](const Glimpse& g) { return !g.animation2.isEmpty(); });
        QVERIFY(verifying != m_glimpses.cend());
        QCOMPARE(verifying->animation2, QStringLiteral("search.avi"));
        QCOMPARE(verifying->searchAnim, QString());
        QVERIFY(verifying->label.startsWith(QStringLiteral("Scanning for acme in ")));
        // Asks for one playing glimpse, not all, as a clip may be shown before its first frame
        // runs.
        QVERIFY(std::any_of(m_glimpses.cbegin(), m_glimpses.cend(),
                            [](const Glimpse& g) { return g.clipsPlaying; }));

        const Glimpse after = glimpse();
        QCOMPARE(after.command1, QStringLiteral("Start Search"));
        QVERIFY(after.command1Enabled);
        QVERIFY(!after.command3Shown);
        QCOMPARE(after.searchAnim, QString());
        QCOMPARE(after.animation2, QString());
        QVERIFY(!after.clipsPlaying);
        QCOMPARE(after.label, QString());
        QVERIFY(after.newSessionEnabled);
        QVERIFY(after.exportEnabled);
        QCOMPARE(h().find<QLabel>(QStringLiteral("panelStatus"))->text(), QStringLiteral("Done processing"));
        QCOMPARE(h().find<QProgressBar>(QStringLiteral("ProgressBar"))->value(), 0);

        // The results list holds the keyword as a heading, then the links in the order of the
        // engine's page. The new list below has its own heading and p1, since p2 lacks the word.
        QCOMPARE(rowsOf(h().find<QListView>(QStringLiteral("results"))),
                 (QStringList{QStringLiteral("acme"), p1(), p2()}));
        QCOMPARE(rowsOf(h().find<QListView>(QStringLiteral("listNew"))),
                 (QStringList{QStringLiteral("**** acme:"), p1()}));
        // Read through entriesOf() because this list has no view; its two entries match the two
        // rows of listNew.
        QCOMPARE(h().entriesOf(QStringLiteral("listNewText")).size(), 2);
        QVERIFY(QFile::exists(h().program().reportPath()));
    }

    // While another run holds the folder, Start Search searches nothing and
    // names that run; once it has ended, the next click searches with the
    // history (the stored page is Still There, not New This Time).
    void startSearchWaitsForTheRunThatHoldsTheFolder()
    {
        // Closed first, so that the seeded history and the foreign lock are in place when open()
        // meets the folder.
        QVERIFY(h().close());
        QVERIFY(seedCurrent(ResultsDatabase::defaultFileName(), {p1()}));
        auto otherRun = std::make_unique<RunLock>(ResultsDatabase::defaultFileName());
        QVERIFY(otherRun->acquired());
        // The lock is taken inside the test process, so the process the message must name is this
        // one.
        const QString named = QStringLiteral("(process %1 holds its lock)").arg(::getpid());
        h().open();
        h().window().showStartWarnings();
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        QVERIFY2(Dialogs::shownMessages().constFirst().contains(named),
                 qPrintable(Dialogs::shownMessages().constFirst()));
        // Drops the start warning, so the count of 1 below stands for the click alone.
        Dialogs::clearLog();

        clickStartSearch();
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        QVERIFY(Dialogs::shownMessages().constFirst().contains(
            QStringLiteral("Searching is refused while another Quorvane run is using")));
        QVERIFY(Dialogs::shownMessages().constFirst().contains(named));
        QVERIFY(m_web->requestedPaths().isEmpty());
        QVERIFY(rowsOf(h().find<QListView>(QStringLiteral("listNew"))).isEmpty());
        QVERIFY(!QFile::exists(h().program().reportPath()));
        QCOMPARE(glimpse().command1, QStringLiteral("Start Search"));

        Dialogs::clearLog();
        otherRun.reset();
        clickStartSearch();
        QCOMPARE(Dialogs::shownMessages(), QStringList());
        QCOMPARE(rowsOf(h().find<QListView>(QStringLiteral("listCurrent"))),
                 (QStringList{QStringLiteral("**** acme:"), p1()}));
        QVERIFY(!rowsOf(h().find<QListView>(QStringLiteral("listNew"))).contains(p1()));
        QVERIFY(QFile::exists(h().program().reportPath()));
    }

    void stopDuringAFetchEndsTheSearchAfterIt()
    {
        const QString yahoo = engineAddressPath(1);
        const QString other = m_web->url(QStringLiteral("/y.html"));
        // The trailing spaces lengthen the body, so that dripping it out leaves time to press Stop
        // while the fetch is still under way.
        m_web->setPage(yahoo, "<a href=\"" + other.toUtf8() + "\">y</a>" + QByteArray(200, ' '));
        m_web->setFault(yahoo, Fault::Drip);
        m_web->setDripPace(8, 10);
        bool pressed = false;
        watch([&] {
            // The path is listed once the server has the request, so the press falls into this
            // fetch and not before it.
            if (!pressed && m_web->requestedPaths().contains(yahoo)) {
                pressed = true;
                QTest::mouseClick(h().find<QPushButton>(QStringLiteral("Command3")), Qt::LeftButton);
            }
        });
        clickStartSearch();

        QVERIFY(pressed);
        QCOMPARE(h().form().killProg.value(), 1);
        // The link y.html is there because the fetch under way was completed and its links taken
        // in. The missing request for p1.html shows that verification never began.
        QCOMPARE(rowsOf(h().find<QListView>(QStringLiteral("results"))),
                 (QStringList{QStringLiteral("acme"), p1(), p2(), other}));
        QVERIFY(rowsOf(h().find<QListView>(QStringLiteral("listNew"))).isEmpty());
        QVERIFY(!m_web->requestedPaths().contains(QStringLiteral("/p1.html")));
        QCOMPARE(h().find<QLabel>(QStringLiteral("panelStatus"))->text(), QStringLiteral("Done processing"));
        QCOMPARE(glimpse().command1, QStringLiteral("Start Search"));
        QVERIFY(glimpse().searchAnim.isEmpty());
    }

    // Nor does it end the running search's state in the window: the menus
    // stay held back and the painting paced until the search itself ends.
    void aSecondStartSearchDuringASearchStartsNothing()
    {
        int starts = 0;
        watch([&] {
            // Tries both ways in, the method and the button, on the first turn only.
            if (starts++ == 0) {
                h().window().startSearch();
                QTest::mouseClick(h().find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
            }
        });
        clickStartSearch();
        QCOMPARE(m_web->requestedPaths().count(engineAddressPath(0)), 1);
        QCOMPARE(m_web->requestedPaths().count(QStringLiteral("/p1.html")), 1);
        QVERIFY(m_glimpses.size() > 1);
        // Skips the first glimpse, taken before the second start was tried; the later ones would
        // reveal a state that the attempt had reset.
        for (const Glimpse& seen : m_glimpses.mid(1)) {
            QVERIFY(!seen.newSessionEnabled);
            QVERIFY(!seen.exportEnabled);
            QVERIFY(seen.paced);
        }
        QVERIFY(!glimpse().paced);
    }

    void closingDuringASearchStopsItThenSavesAndCloses()
    {
        bool closed = false;
        watch([&] {
            if (!closed) {
                closed = true;
                // The close is refused while the search runs, and the window closes by itself
                // afterwards. A QVERIFY in a lambda leaves just the lambda, so the test goes on
                // after a failure here.
                QVERIFY(!h().window().close());
                QVERIFY(h().window().isVisible());
            }
        });
        clickStartSearch();
        QVERIFY(closed);
        QVERIFY(!h().window().isVisible());
        QCOMPARE(h().form().killProg.value(), 1);
        // A store opened afresh reads what the closing window saved; the view still exists behind
        // the hidden window and gives the rows to compare with.
        SettingsStore store;
        ListModel results(QStringLiteral("results"));
        store.LoadListSetting(results, QStringLiteral("results"));
        QCOMPARE(results.entries(), rowsOf(h().find<QListView>(QStringLiteral("results"))));
        QVERIFY(results.contains(QStringLiteral("acme")));
        QVERIFY(!m_web->requestedPaths().contains(QStringLiteral("/p1.html")));
        // A window that closes says nothing of how the search went.
        QVERIFY(Dialogs::shownMessages().isEmpty());
    }

    // The last pass's crawl has no stop test: a stop pressed there is first
    // seen where verification would begin, which then leaves the last
    // search's report as it was.
    void aStopWhileTheLastPassCrawlsKeepsThePreviousReport_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("Stop pressed") << false;
        QTest::newRow("window closed") << true;
    }

    void aStopWhileTheLastPassCrawlsKeepsThePreviousReport()
    {
        QFETCH(bool, byClosing);
        clickStartSearch(); // a whole search writes its report
        QFile report(h().program().reportPath());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray previous = report.readAll();
        report.close();
        QVERIFY(previous.contains("p1.html"));

        m_web->setPage(QStringLiteral("/site.html"), QByteArray(300, ' ') + "<a href=\"/p2.html\">x</a>");
        // The slow page holds the crawl open, so the stop arrives while the last pass is fetching.
        m_web->setFault(QStringLiteral("/site.html"), Fault::Drip);
        m_web->setDripPace(8, 10);
        h().form().spiderSites.append(m_web->url(QStringLiteral("/site.html")));
        h().form().spiderLevel.setText(QStringLiteral("1"));
        bool stopped = false;
        watch([&] {
            if (!stopped && m_web->requestedPaths().contains(QStringLiteral("/site.html"))) {
                stopped = true;
                if (byClosing) {
                    h().window().close();
                } else {
                    QTest::mouseClick(h().find<QPushButton>(QStringLiteral("Command3")), Qt::LeftButton);
                }
            }
        });
        clickStartSearch();

        QVERIFY(stopped);
        QVERIFY(report.open(QIODevice::ReadOnly));
        // Compared byte for byte: a report written anew by the stopped search would show up here.
        QCOMPARE(report.readAll(), previous);
        // The server's record covers both searches, so a count of 1 is the first search's visit
        // and the second verified nothing.
        QCOMPARE(m_web->requestedPaths().count(QStringLiteral("/p1.html")), 1);
    }

    void whatTheSearchSurvivedIsSaidOnceWhenItHasEnded()
    {
        m_web->clearPages();
        watch();
        clickStartSearch();
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        QVERIFY(Dialogs::shownMessages().constFirst().contains(QStringLiteral("No search engine answered")));
        QCOMPARE(h().find<QLabel>(QStringLiteral("panelStatus"))->text(), QStringLiteral("Done processing"));
        QCOMPARE(glimpse().command1, QStringLiteral("Start Search"));

        // A search that goes well says nothing.
        Dialogs::clearLog();
        // clearPages() also removed what init() had set, so both the answer and the page it links
        // to are published again.
        m_web->setPage(engineAddressPath(0), "<a href=\"" + p1().toUtf8() + "\">one</a>");
        m_web->setPage(QStringLiteral("/p1.html"), "acme");
        clickStartSearch();
        QVERIFY(Dialogs::shownMessages().isEmpty());
    }

    // A history the engine cannot write, though its mode allows it, is said
    // as a write-protected one is: in the one message after the search.
    void aHistoryThatCannotBeWrittenIsSaidOnceAfterTheSearch()
    {
        if (!runsAsRoot()) {
            QSKIP("only root can mark a file unchangeable");
        }
        // Closed before the file is marked, so the window opens its history with the mark already
        // set.
        QVERIFY(h().close());
        const ImmutableMark mark(ResultsDatabase::defaultFileName());
        if (!mark.isSet()) {
            QSKIP("chattr +i is not possible on this file system");
        }
        h().open();
        Dialogs::clearLog();
        clickStartSearch();
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        // Stops at the opening bracket, leaving the reason that follows out of the comparison.
        QVERIFY2(
            Dialogs::shownMessages().constFirst().contains(QStringLiteral("QVN.mdb is write-protected (")),
            qPrintable(Dialogs::shownMessages().constFirst()));
        QCOMPARE(h().program().database().records(Table::Current).size(), 0);
    }

    void aMissingClipCostsOnlyTheClip()
    {
        qputenv("QUORVANE_DATA_DIR", QByteArray("/nonexistent"));
        watch();
        clickStartSearch();
        // Restored before the first check, since a failing one returns at once and would leave
        // later tests without their clips.
        qputenv("QUORVANE_DATA_DIR", QUORVANE_TEST_DATA_DIR);
        QVERIFY(!m_glimpses.isEmpty());
        QCOMPARE(m_glimpses.constFirst().searchAnim, QString());
        QCOMPARE(rowsOf(h().find<QListView>(QStringLiteral("listNew"))),
                 (QStringList{QStringLiteral("**** acme:"), p1()}));
    }

    void outsideTextIsShownAsPlainText()
    {
        // Changes the keyword in the open form, after the stored settings were restored.
        h().form().trademarks.replace(0, QStringLiteral("<i>acme</i>"));
        watch();
        clickStartSearch();
        QVERIFY(std::any_of(m_glimpses.cbegin(), m_glimpses.cend(), [](const Glimpse& g) {
            return g.label == QStringLiteral("Searching Infoseek for <i>acme</i>");
        }));
        // text() returns the raw string whatever the format, so the label comparison alone would
        // not notice markup being rendered; QLabel's default format guesses and could show this
        // keyword in italics.
        QCOMPARE(h().find<QLabel>(QStringLiteral("ProgressLabel"))->textFormat(), Qt::PlainText);
        QCOMPARE(h().find<QLabel>(QStringLiteral("panelStatus"))->textFormat(), Qt::PlainText);
    }
};

// The tests use widgets and so need the full QApplication that this macro creates.
QTEST_MAIN(WindowSearchTest)
#include "WindowSearchTest.moc"
