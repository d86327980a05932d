/*
 * Runs the demo launcher and the main program as child processes and checks what they leave
 * behind: exit code, error output, settings lists, result tables and files. Each test works in
 * temporary folders of its own, and the helpers look for the demo's files under that test's data
 * home. Rounds build on one another, because each search is compared with the history stored by
 * the one before, so the order of runs within a test matters. Where a test serves the demo web
 * itself, the child has to be awaited with a running event loop; the launcher runs need no pages
 * from this process.
 */
#include "core/EngineHosts.h"
#include "core/ListModel.h"
#include "demo/DemoFolders.h"
#include "demo/DemoWeb.h"
#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "store/ResultsDatabase.h"
#include "support/ChildProcess.h"
#include "support/StoredHistory.h"
#include "support/TestFolders.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::demo;
using namespace qv::test;

namespace {

struct Run
{
    // Stays -1 for a run that timed out, and runServing also gives -1 for a crash, so a check for
    // 0 fails in both cases.
    int exitCode = -1;
    QString errorOutput;
    // Trimming comes first, or the newline that ends the output would make the last piece empty:
    // "a\nb\n" gives "b". Empty output still splits into one empty piece, so last() has something
    // to return.
    QString summary() const { return errorOutput.trimmed().split(QLatin1Char('\n')).last(); }
};

// Runs a program to its end while this thread keeps processing events, so
// that a demo web served here answers it.
Run runServing(const QString& program, const QStringList& arguments, const QString& workFolder,
               const QProcessEnvironment& environment)
{
    QProcess process;
    process.setWorkingDirectory(workFolder);
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    // Connected before start(), so that an early end of the process cannot be missed.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start never emits finished; without this connection the loop would
    // wait for the full time limit.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The loop is also the timer's context object: when the function returns earlier, the pending
    // quit is dropped instead of reaching a destroyed loop.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    // The loop also ends when the time limit passes, with the child still running. It is killed
    // and waited for here, so that it does not outlive the test's folders.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("<timed out>")};
    }
    // After a crash exitCode() has no meaning, so the exit status decides first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// A file that cannot be opened yields a marker instead of empty bytes, so a comparison tells a
// deleted file from an emptied one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class DemoRunTest : public QObject
{
    Q_OBJECT

private:
    // Made by init() and dropped by cleanup() around each test function and each data row, so no
    // run sees the history or settings of another. The helpers below dereference it and work only
    // between those two.
    std::unique_ptr<TestFolders> m_folders;

    DemoFolders demoFolders() const
    {
        return DemoFolders(m_folders->dataHome() + QStringLiteral("/Quorvane-demo"));
    }

    // Starts the launcher and waits for its end. The environment is read at the time of the call,
    // so the child gets this process's current variables. Calling it again within one test
    // continues the same demo, since the folders stay.
    Run runDemo(const QStringList& arguments = {QStringLiteral("--batch")})
    {
        QProcess process;
        process.setWorkingDirectory(m_folders->work());
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral(DEMO_BINARY), arguments);
        const ChildOutcome outcome = awaitChild(process);
        if (outcome.timedOut) {
            return {-1, QStringLiteral("<timed out>")};
        }
        return {outcome.exitCode, outcome.errorOutput};
    }

    // Read from the state file at each call, so it gives useful ports only after a demo has
    // started, and may give others after the next start.
    Ports savedPorts() const { return DemoWeb::savedPorts(demoFolders().stateFile()); }

    // The pages of one result group as the demo's settings store keeps them,
    // without the group header entry.
    QStringList storedPages(const QString& section) const
    {
        // Opened anew at each call, to read what the last child process wrote.
        SettingsStore store(demoFolders().settingsFile());
        ListModel list(section);
        store.LoadListSetting(list, section);
        QStringList pages = list.entries();
        // Only the header of the demo's own keyword is removed, by its exact text. The remaining
        // pages keep their stored order, which the comparisons depend on.
        pages.removeAll(QStringLiteral("**** ") + Keyword + QLatin1Char(':'));
        return pages;
    }

    QStringList storedUrls(Table table) const
    {
        // The qualifier is needed: inside the class, the member of the same name hides the free
        // function. Sorting the result lets callers compare without knowing the order of the
        // table.
        QStringList urls = test::storedUrls(demoFolders().workFolder() + QStringLiteral("/QVN.mdb"), table);
        urls.sort();
        return urls;
    }

private Q_SLOTS:
    void init() { m_folders = std::make_unique<TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    // Help is all that --help does: no demo folder is made for it.
    void helpMakesNothing()
    {
        QProcess process;
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral(DEMO_BINARY), {QStringLiteral("--help")});
        const ChildOutcome outcome = awaitChild(process);
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.output.startsWith(QStringLiteral("Usage: quorvane-demo")),
                 qPrintable(outcome.output));
        QVERIFY2(outcome.output.contains(QStringLiteral("--batch")), qPrintable(outcome.output));
        QVERIFY(!QFileInfo::exists(demoFolders().root()));
    }

    // Four headless searches through the launcher, each a process of its
    // own, walk the demo's pages through every result group, while the
    // user's own settings, history and report stay as they were.
    void fourSearchesShowEveryGroup()
    {
        const QString userSettings = m_folders->configHome() + QStringLiteral("/Quorvane/Quorvane.conf");
        {
            SettingsStore store(userSettings);
            ListModel trademarks(QStringLiteral("trademarks"));
            trademarks.append(QStringLiteral("my own name"));
            store.SaveListSetting(trademarks, QStringLiteral("trademarks"));
            store.WriteSetting(QStringLiteral("Engines"), QStringLiteral("yahoo"),
                               QStringLiteral("search.example"));
            // Written out before the bytes are read below, or the later comparison would start
            // from an incomplete file.
            QVERIFY(store.sync());
        }
        // Compared as raw bytes at the end, so even a rewrite that keeps the same values in
        // another form would fail.
        const QByteArray userSettingsBefore = fileBytes(userSettings);

        struct Expected
        {
            const char* summary;
            QStringList newPages, stillThere, gone, returned;
        };
        const auto url = [this](Site site, const char* path) {
            return siteUrl(savedPorts(), site, QString::fromLatin1(path));
        };

        // The first search has to run before the table of expectations is built: the addresses
        // contain ports that are known only once the demo has started.
        const Run first = runDemo();
        QCOMPARE(first.exitCode, 0);
        const QString shop = url(Site::Shop, "/");
        const QString offers = url(Site::Shop, "/offers.html");
        const QString blog = url(Site::Blog, "/");
        const QString review = url(Site::Blog, "/2024/kettle-review.html");
        const QString thread = url(Site::Forum, "/thread/42.html");
        const QString article = url(Site::Search, "/getdoc.xp?AN=3172844/");
        // Still There plus Gone equals the pages found one round earlier, and New, Still There and
        // Returned together are the pages found now. Round 3 finds 1 + 3 + 1 = 5, and round 4
        // accounts for them as 4 + 1. The offers page passes through all the changes: new, gone,
        // returned, gone again.
        const QList<Expected> rounds{
            {"New This Time: 4, Still There: 0, Gone: 0, Returned: 0",
             {shop, offers, blog, article},
             {},
             {},
             {}},
            {"New This Time: 1, Still There: 3, Gone: 1, Returned: 0",
             {review},
             {shop, blog, article},
             {offers},
             {}},
            {"New This Time: 1, Still There: 3, Gone: 1, Returned: 1",
             {thread},
             {shop, blog, article},
             {review},
             {offers}},
            {"New This Time: 0, Still There: 4, Gone: 1, Returned: 1",
             {},
             {shop, blog, thread, article},
             {offers},
             {review}},
        };

        for (int round = 0; round < rounds.size(); ++round) {
            // Round 1 is the run already made above; running it again here would shift every
            // expectation by one round.
            const Run run = round == 0 ? first : runDemo();
            const Expected& expected = rounds[round];
            const QByteArray where = "round " + QByteArray::number(round + 1);
            QVERIFY2(run.exitCode == 0, where + ": " + run.errorOutput.toUtf8());
            QVERIFY2(run.errorOutput.startsWith(QStringLiteral("Quorvane demo: ")), where);
            QVERIFY2(run.errorOutput.contains(QStringLiteral("search round %1 comes next").arg(round + 1)),
                     where);
            QVERIFY2(run.errorOutput.contains(QStringLiteral("Searching Newsgroups")), where);
            // The maker's own site is excluded: its pages are never fetched.
            QVERIFY2(!run.errorOutput.contains(url(Site::Official, "/")), where);
            QCOMPARE(run.summary(), QString::fromLatin1(expected.summary));
            QCOMPARE(storedPages(QStringLiteral("new_sites")), expected.newPages);
            QCOMPARE(storedPages(QStringLiteral("current_sites")), expected.stillThere);
            QCOMPARE(storedPages(QStringLiteral("removed_sites")), expected.gone);
            QCOMPARE(storedPages(QStringLiteral("returned_sites")), expected.returned);
        }
        // Only the offers page is left here: the review, gone in round 3, came back in round 4 and
        // has moved to the current table.
        QCOMPARE(storedUrls(Table::Gone), QStringList{offers});
        // The four pages still there in round 4 plus the returned review, sorted as storedUrls()
        // sorts its result.
        QStringList current{shop, blog, review, thread, article};
        current.sort();
        QCOMPARE(storedUrls(Table::Current), current);
        QVERIFY(fileBytes(demoFolders().workFolder() + QStringLiteral("/results.html"))
                    .contains(review.toUtf8()));

        QCOMPARE(fileBytes(userSettings), userSettingsBefore);
        // The demo must not write to the user's data folder, nor to the folder it was started
        // from.
        QVERIFY(!QFile::exists(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html")));
        QVERIFY(!QFile::exists(m_folders->dataHome() + QStringLiteral("/Quorvane/QVN.mdb")));
        QVERIFY(!QFile::exists(m_folders->work() + QStringLiteral("/QVN.mdb")));
    }

    // The window searches again and again on one demo web: each search is
    // a round of its own, not only each start of the demo.
    void eachSearchOnOneDemoWebIsANewRound()
    {
        const DemoFolders folders = demoFolders();
        QVERIFY(folders.create());
        DemoWeb web(folders.stateFile());
        // No state has been saved in this test's folders yet, so the start has to be a fresh one.
        // It also precedes seeding, which needs the ports.
        QCOMPARE(web.start(), DemoWeb::Start::Fresh);
        QCOMPARE(web.round(), 0);
        QVERIFY(folders.seedSettings(web.ports()));
        const QProcessEnvironment environment =
            folders.programEnvironment(QProcessEnvironment::systemEnvironment());
        const QStringList batch{QStringLiteral("--batch"), QStringLiteral("--newsgroups")};

        // Awaited through runServing because the web lives in this thread: a blocking wait would
        // leave the child's requests unanswered.
        const Run first =
            runServing(QStringLiteral(QUORVANE_BINARY), batch, folders.workFolder(), environment);
        QCOMPARE(first.summary(), QStringLiteral("New This Time: 4, Still There: 0, Gone: 0, Returned: 0"));
        const Run second =
            runServing(QStringLiteral(QUORVANE_BINARY), batch, folders.workFolder(), environment);
        QCOMPARE(second.summary(), QStringLiteral("New This Time: 1, Still There: 3, Gone: 1, Returned: 0"));
        QCOMPARE(web.round(), 2);
        web.stop();
        // Checks the round number in the file as well as the one in memory.
        QSettings state(folders.stateFile(), QSettings::IniFormat);
        QCOMPARE(state.value(QStringLiteral("rounds/last")).toInt(), 2);
    }

    // The history is kept by address: when a port of the demo web is taken
    // by the next start, the demo begins again on new ports, from round 1,
    // with nothing left of the earlier addresses.
    void aTakenPortStartsTheDemoOver()
    {
        QCOMPARE(runDemo().exitCode, 0);
        const Ports before = savedPorts();
        QTcpServer squatter;
        // Listens only after the first demo has ended and released the port, and holds it until
        // the test returns, so the second start finds it taken.
        QVERIFY(squatter.listen(QHostAddress::LocalHost, before.of(Site::Blog)));

        const Run again = runDemo();
        QCOMPARE(again.exitCode, 0);
        QVERIFY(again.errorOutput.contains(QStringLiteral("the demo starts over")));
        QVERIFY(again.errorOutput.contains(QStringLiteral("search round 1 comes next")));
        QCOMPARE(again.summary(), QStringLiteral("New This Time: 4, Still There: 0, Gone: 0, Returned: 0"));
        const Ports after = savedPorts();
        QVERIFY(after.of(Site::Blog) != before.of(Site::Blog));
        // Had the old history survived, its addresses would no longer be found and would show up
        // here as gone.
        QVERIFY(storedUrls(Table::Gone).isEmpty());
        for (const QString& stored : storedUrls(Table::Current)) {
            // The slash after the port matters: without it, port 4321 would also match an address
            // on port 43210. The forum is not among the accepted sites because its page first
            // appears in round 3.
            QVERIFY2(
                stored.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(after.of(Site::Shop))) ||
                    stored.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(after.of(Site::Blog))) ||
                    stored.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(after.of(Site::Search))),
                qPrintable(stored));
        }
    }

    // Seeding writes the engine hosts every time, but keeps what the user
    // changed in the demo's store since the first seeding.
    void seedingKeepsTheDemoUsersOwnChanges_data()
    {
        QTest::addColumn<QStringList>("keywordsBefore");
        QTest::addColumn<QStringList>("keywordsAfter");
        QTest::addColumn<bool>("storeExisted");
        QTest::addColumn<QStringList>("excludedAfter");

        const QString official = QStringLiteral("http://127.0.0.1:3/");
        // The keyword list is empty both here and in the last row; only storeExisted tells them
        // apart. Without a store the official site is excluded, while an existing store without
        // that exclusion is left so.
        QTest::newRow("first seeding")
            << QStringList{} << QStringList{Keyword} << false << QStringList{official};
        QTest::newRow("keywords of the user's")
            << QStringList{QStringLiteral("teapot"), QStringLiteral("pan")}
            << QStringList{QStringLiteral("teapot"), QStringLiteral("pan")} << true << QStringList{};
        QTest::newRow("every keyword removed")
            << QStringList{} << QStringList{Keyword} << true << QStringList{};
    }

    void seedingKeepsTheDemoUsersOwnChanges()
    {
        QFETCH(QStringList, keywordsBefore);
        QFETCH(QStringList, keywordsAfter);
        QFETCH(bool, storeExisted);
        QFETCH(QStringList, excludedAfter);

        const DemoFolders folders = demoFolders();
        QVERIFY(folders.create());
        if (storeExisted) {
            SettingsStore store(folders.settingsFile());
            ListModel trademarks(QStringLiteral("trademarks"));
            for (const QString& keyword : keywordsBefore) {
                trademarks.append(keyword);
            }
            store.SaveListSetting(trademarks, QStringLiteral("trademarks"));
            // An outdated host on port 1, which seeding has to replace with port 2.
            store.WriteSetting(QStringLiteral("Engines"), QStringLiteral("lycos"), QStringLiteral("127.0.0.1:1"));
            QVERIFY(store.sync());
        }
        // Nothing listens on these ports; the small numbers only have to be recognisable in the
        // stored values. Port 3 matches the official address in the data rows.
        Ports ports;
        ports.of(Site::Search) = 2;
        ports.of(Site::Official) = 3;
        QVERIFY(folders.seedSettings(ports));

        SettingsStore store(folders.settingsFile());
        ListModel trademarks(QStringLiteral("trademarks"));
        store.LoadListSetting(trademarks, QStringLiteral("trademarks"));
        QCOMPARE(trademarks.entries(), keywordsAfter);
        ListModel excluded(QStringLiteral("excluded"));
        store.LoadListSetting(excluded, QStringLiteral("excluded"));
        QCOMPARE(excluded.entries(), excludedAfter);
        for (const QString& key : EngineHosts::keys()) {
            // The default is empty, so an engine that seeding left out fails the comparison too.
            QCOMPARE(store.ReadSetting(QStringLiteral("Engines"), key, QString()), QStringLiteral("127.0.0.1:2"));
        }
    }
};

// Supplies an application object without a display, which the event loop, the timer and the local
// servers need.
QTEST_GUILESS_MAIN(DemoRunTest)
#include "DemoRunTest.moc"
