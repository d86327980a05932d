/*
 * Runs the built program as a child process against a web server inside the test, then checks what
 * the run leaves behind. A test stores its settings first, because the child reads them when it
 * starts, and the pages come from the loopback server that init sets up. Afterwards the exit code,
 * the error output, the stored lists, the QVN.mdb tables and the HTML report are compared with the
 * pages served. Running again in the same folder continues the same history, so the order of page
 * changes and runs within a test matters. Exit codes seen here are 0 for a good run, 1 for a
 * search that ran but could not open its database, and 2 for a start that was refused.
 */
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsStore.h"
#include "store/ResultsDatabase.h"
#include "support/ChildProcess.h"
#include "support/KeywordSetup.h"
#include "support/TestFolders.h"
#include "support/loopback/LoopbackWeb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Infoseek's result page for the keyword "acme"; every other engine finds nothing.
const QString InfoseekQuery = QStringLiteral("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100");

} // namespace

// Qt Test calls init before and cleanup after every test function, and again for every data row.
// The helpers stay above the slots section because a private slot would itself be run as a test.
class BatchEndToEndTest : public QObject
{
    Q_OBJECT

private:
    // init makes both of these anew, so a test begins with empty folders and no pages from the
    // test before. History builds up only through the runs a test starts itself.
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<LoopbackWeb> m_web;

    // Starts the child in the work folder, which is also where storedUrls looks for QVN.mdb. A
    // test that needs another start folder has to call runBatchChild itself.
    ChildOutcome runBatch(const QStringList& options = {})
    {
        return runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work(), options);
    }

    // Has to come before the first run of a test that searches, since it saves the keywords and
    // the engine addresses the child will use.
    void storeSetup(const QStringList& keywords)
    {
        SettingsStore store;
        MainForm form;
        EngineHosts hosts;
        // Every engine key is pointed at the loopback server, so a search asks that server and not
        // a real engine. An engine whose query has no page set there contributes no hits.
        for (const QString& key : EngineHosts::keys()) {
            hosts.setHost(key, m_web->host());
        }
        for (const QString& keyword : keywords) {
            form.trademarks.append(keyword);
        }
        form.timeOutAdjustSlider.setValue(1);
        saveSettings(store, form, hosts, nullptr);
        // The child is a separate process and sees only what has reached the disk, so the settings
        // must be written out before it starts.
        QVERIFY(store.sync());
    }

    // Flattens each record to "URL keyword Checks", for example "<p2> acme 1", so that a whole
    // table can be compared as one string list. The database object ends with the call, so the
    // test does not hold it open during the next run.
    QStringList storedUrls(Table table)
    {
        ResultsDatabase database;
        if (!database.open(m_folders->work() + QStringLiteral("/QVN.mdb"))) {
            // A failed open yields one odd entry instead of an empty list; otherwise a check such
            // as storedUrls(Table::Gone).isEmpty() would pass with no database at all.
            return {QStringLiteral("cannot open")};
        }
        QStringList urls;
        for (const Record& record : database.records(table)) {
            urls << record.URL + QStringLiteral(" ") + record.keyWord + QStringLiteral(" ") +
                        QString::number(record.Checks);
        }
        return urls;
    }

    // Reads the per-user report, the one a run without --folder writes. A missing report gives an
    // empty array, which fails the contains and endsWith checks.
    QByteArray report() const
    {
        QFile file(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<LoopbackWeb>();
        // The server answers from a thread of its own, because the test's thread is busy waiting
        // for the child while the child fetches pages.
        QVERIFY(m_web->startInThread());
        // Three links, of which two count: p1 and p2 hold the keyword, while the help link on the
        // engine's own site must not appear among the hits. That is why a first run reports 2 new
        // pages.
        const QByteArray results = "<a href=\"" + m_web->url(QStringLiteral("/p1.html")).toUtf8() +
                                   "\">one</a>" + "<a href=\"" +
                                   m_web->url(QStringLiteral("/p2.html")).toUtf8() + "\">two</a>" +
                                   "<a href=\"http://www.infoseek.com/help.html\">help</a>";
        m_web->setPage(InfoseekQuery, results);
        // The page says "Acme" and the keyword is "acme", so finding p1 depends on a match that
        // ignores case.
        m_web->setPage(QStringLiteral("/p1.html"), "<html><b>Acme</b> widgets</html>");
        m_web->setPage(QStringLiteral("/p2.html"), "<html>made by acme</html>");
    }

    // make_unique builds the new object before the assignment drops the old one. Resetting here
    // therefore keeps the folders and servers of two tests from being alive at the same time.
    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    // Follows p2 through three runs on one database: new, then gone when its text loses the
    // keyword, then returned when the keyword is back. p1 never changes and serves as the control,
    // counted as new once and as still there twice.
    void threeSearchesFollowAPageThroughItsHistory()
    {
        storeSetup({QStringLiteral("acme")});
        const QString p1 = m_web->url(QStringLiteral("/p1.html"));
        const QString p2 = m_web->url(QStringLiteral("/p2.html"));

        ChildOutcome first = runBatch();
        QCOMPARE(first.exitCode, 0);
        QVERIFY(first.errorOutput.contains(QStringLiteral("Searching Infoseek for acme\n")));
        QVERIFY(first.errorOutput.contains(QStringLiteral("Scanning for acme in ") + p2));
        QCOMPARE(batchSummary(first),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0"));
        // The new_sites list opens a keyword's group with a "**** acme:" heading, whereas the
        // results list below uses the bare keyword. The addresses follow in the order of the links
        // on the result page.
        QCOMPARE(storedList(QStringLiteral("new_sites")),
                 (QStringList{QStringLiteral("**** acme:"), p1, p2}));
        QCOMPARE(storedList(QStringLiteral("results")), (QStringList{QStringLiteral("acme"), p1, p2}));
        // A page just found starts with a Checks count of 0.
        QCOMPARE(storedUrls(Table::Current),
                 (QStringList{p1 + QStringLiteral(" acme 0"), p2 + QStringLiteral(" acme 0")}));
        // The page's own markup must arrive escaped, so "<html>" is stored as "&lt;html&gt;" and
        // shows as text instead of becoming part of the report.
        QVERIFY(report().contains("<a href=" + p2.toUtf8() + ">" + p2.toUtf8() +
                                  "</a></td></th><tr><td>"
                                  "&lt;html&gt;made by acme&lt;/html&gt;</td></tr>"));

        // The page is still served but no longer holds the keyword, so this covers a removed
        // mention and not a dead link.
        m_web->setPage(QStringLiteral("/p2.html"), "<html>nothing to see</html>");
        ChildOutcome second = runBatch();
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(batchSummary(second),
                 QStringLiteral("New This Time: 0, Still There: 1, Gone: 1, Returned: 0"));
        QCOMPARE(storedList(QStringLiteral("removed_sites_text")),
                 (QStringList{QStringLiteral("acme"), QStringLiteral("TM Removed from site")}));
        // The record has left Current for Gone, and its Checks count has risen from 0 to 1 with
        // the second run.
        QCOMPARE(storedUrls(Table::Gone), QStringList{p2 + QStringLiteral(" acme 1")});
        QVERIFY(report().contains("<tr><td>TM Removed from site</td></tr>"));

        // Capitals again: "ACME" has to count as the keyword's return.
        m_web->setPage(QStringLiteral("/p2.html"), "<html>ACME is back</html>");
        ChildOutcome third = runBatch();
        QCOMPARE(third.exitCode, 0);
        QCOMPARE(batchSummary(third),
                 QStringLiteral("New This Time: 0, Still There: 1, Gone: 0, Returned: 1"));
        QCOMPARE(storedList(QStringLiteral("returned_sites")),
                 (QStringList{QStringLiteral("**** acme:"), p2}));
        // Returning moves the record instead of copying it: Gone is empty again and Current is
        // back to two entries.
        QVERIFY(storedUrls(Table::Gone).isEmpty());
        QCOMPARE(storedUrls(Table::Current).size(), 2);
        // The closing tag at the very end shows that the third run wrote its report to completion.
        QVERIFY(report().endsWith("</table>\r\n"));
    }

    void anAdditionalSiteGivenOnTheCommandLineIsCrawled()
    {
        storeSetup({QStringLiteral("acme")});
        m_web->setPage(QStringLiteral("/"), "<a href=\"p3.html\">three</a>");
        // The relative link p3.html on the page "/" is fetched as "//p3.html", the page's address
        // plus a slash plus the link. The page is served under that exact path, and the stored
        // address must carry both slashes too.
        m_web->setPage(QStringLiteral("//p3.html"), "acme three");
        const ChildOutcome outcome = runBatch({QStringLiteral("--site"), m_web->host() + QStringLiteral("/"),
                                               QStringLiteral("--levels"), QStringLiteral("1")});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(outcome.errorOutput.contains(QStringLiteral("Spidering ") + m_web->url(QStringLiteral("/"))));
        QVERIFY(storedList(QStringLiteral("new_sites")).contains(m_web->url(QStringLiteral("//p3.html"))));
    }

    // An unreadable database costs the run its history but not its search: both pages are still
    // found and counted as new, the exit code becomes 1, and the file stays as it was, byte for
    // byte.
    void aDatabaseThatCannotBeOpenedIsKeptAndReported()
    {
        storeSetup({QStringLiteral("acme")});
        const QByteArray garbage(4096, 'x');
        {
            // The inner block closes the file, which flushes the 4096 bytes to disk before the
            // child tries to open it.
            QFile file(m_folders->work() + QStringLiteral("/QVN.mdb"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        const ChildOutcome outcome = runBatch();
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(
            outcome.errorOutput.contains(QStringLiteral("The results database QVN.mdb could not be opened")));
        QCOMPARE(batchSummary(outcome),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0"));
        QFile file(m_folders->work() + QStringLiteral("/QVN.mdb"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    // Started from two different folders, the runs that name the per-user
    // folder keep one history between them; --folder makes its folder.
    void oneHistoryWhereverTheProgramStarts()
    {
        storeSetup({QStringLiteral("acme")});
        const QString elsewhere = m_folders->work() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // Takes the start folder as an argument, since runBatch always starts in the work folder
        // and this test is about starting elsewhere.
        auto runIn = [](const QString& folder, const QStringList& options) {
            return runBatchChild(QStringLiteral(QUORVANE_BINARY), folder, options);
        };
        const QString userFolder = m_folders->dataHome() + QStringLiteral("/Quorvane");

        const ChildOutcome first = runIn(m_folders->work(), {QStringLiteral("--user-folder")});
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(batchSummary(first),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0"));
        // Two pages still there and none new: the run from the other folder found the first run's
        // records, so both used one database.
        const ChildOutcome second = runIn(elsewhere, {QStringLiteral("--user-folder")});
        QCOMPARE(batchSummary(second),
                 QStringLiteral("New This Time: 0, Still There: 2, Gone: 0, Returned: 0"));
        QVERIFY(QFile::exists(userFolder + QStringLiteral("/QVN.mdb")));
        QVERIFY(!QFile::exists(m_folders->work() + QStringLiteral("/QVN.mdb")));
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/QVN.mdb")));

        // Given both options, --folder wins over --user-folder: the counts start again at 2 new,
        // as in an empty history. None of the three nested folders exists beforehand, so the run
        // has to make the whole path.
        const QString named = m_folders->work() + QStringLiteral("/made/for/it");
        const ChildOutcome third =
            runIn(elsewhere, {QStringLiteral("--user-folder"), QStringLiteral("--folder"), named});
        QCOMPARE(batchSummary(third),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0"));
        QVERIFY(QFile::exists(named + QStringLiteral("/QVN.mdb")));

        QProcess paths;
        paths.setWorkingDirectory(elsewhere);
        paths.start(QStringLiteral(QUORVANE_BINARY),
                    {QStringLiteral("--paths"), QStringLiteral("--user-folder")});
        QVERIFY(paths.waitForFinished(10000));
        QVERIFY(paths.readAllStandardOutput().contains(
            QStringLiteral("Results database: %1/QVN.mdb\n").arg(userFolder).toUtf8()));
    }

    // With --folder the report lives beside the folder's history: two
    // folders keep two reports, and the run and its notifier name the one
    // it wrote.
    void eachFolderKeepsItsOwnReport()
    {
        storeSetup({QStringLiteral("acme")});
        const QString told = m_folders->work() + QStringLiteral("/told.json");
        const QString notifier = m_folders->work() + QStringLiteral("/notifier.sh");
        {
            QFile script(notifier);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Saves whatever the run sends to its standard input as told.json beside the script.
            // Going by $0 keeps this independent of the folder the notifier is started in.
            script.write("#!/bin/sh\ncat >\"$(dirname \"$0\")/told.json\"\n");
            // Closed before it is made executable and used: the text must be flushed, and Linux
            // refuses to execute a file that is still open for writing.
            script.close();
            QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
            SettingsStore store;
            store.WriteSetting(QStringLiteral("Notifications"), QStringLiteral("Command"), notifier);
            // Both groups are needed because the first folder is searched twice: its first round
            // has new pages, its second has only pages still there, and the notifier must be
            // called in both.
            store.WriteSetting(QStringLiteral("Notifications"), QStringLiteral("Groups"),
                               QStringLiteral("new still_there"));
            QVERIFY(store.sync());
        }
        const QString first = m_folders->work() + QStringLiteral("/first");
        const QString second = m_folders->work() + QStringLiteral("/second");
        auto searchIn = [&](const QString& folder) {
            // Without this, a message left by the previous call could pass for this one's if the
            // notifier was not started.
            QFile::remove(told);
            const ChildOutcome outcome =
                runBatch({QStringLiteral("--json"), QStringLiteral("--folder"), folder});
            const QString reportPath = folder + QStringLiteral("/results.html");
            const QStringList lines = outcome.errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QFile toldFile(told);
            const bool toldRead = toldFile.open(QIODevice::ReadOnly);
            const QJsonObject document = QJsonDocument::fromJson(outcome.output.toUtf8()).object();
            const QJsonObject notified = QJsonDocument::fromJson(toldFile.readAll()).object();
            // The report's path must agree in three places: the second last line of the error
            // output, the JSON on standard output and the JSON given to the notifier. The size
            // test comes first because at() needs a valid index. Output that does not parse gives
            // an empty path, which matches nothing.
            return outcome.exitCode == 0 && lines.size() >= 2 &&
                   lines.at(lines.size() - 2) == QStringLiteral("Report: ") + reportPath &&
                   document.value(QStringLiteral("report")).toString() == reportPath && toldRead &&
                   notified.value(QStringLiteral("report")).toString() == reportPath;
        };
        auto contentsOf = [](const QString& path) {
            QFile file(path);
            // The placeholder keeps a missing report from looking like an empty one.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        };

        QVERIFY(searchIn(first));
        QVERIFY(searchIn(second));
        // Taken before the first folder is searched again, so the comparison below shows whether
        // that search touched the second folder's report.
        const QByteArray secondReport = contentsOf(second + QStringLiteral("/results.html"));
        QVERIFY(secondReport.contains(m_web->url(QStringLiteral("/p1.html")).toUtf8()));
        QVERIFY(searchIn(first)); // its second round: Still There
        QCOMPARE(contentsOf(second + QStringLiteral("/results.html")), secondReport);
        QVERIFY(contentsOf(first + QStringLiteral("/results.html")) != secondReport);
        QVERIFY(!QFile::exists(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html")));

        // Without a folder named, the report stays the per-user folder's.
        QVERIFY(runBatch().exitCode == 0);
        QVERIFY(QFile::exists(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html")));
    }

    // --paths says where a run started so keeps its files, and makes nothing.
    void pathsNameTheFolderAndMakeNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("folder"); // under the work folder; "" the per-user folder
        QTest::addColumn<bool>("reportInFolder");
        // The relative path is resolved against the folder the program starts in, here the work
        // folder, giving <work>/not/yet.
        QTest::newRow("--folder, missing") << QStringList{"--folder", "not/yet"} << "/not/yet" << true;
        QTest::newRow("--user-folder, missing") << QStringList{"--user-folder"} << "" << true;
        QTest::newRow("plain") << QStringList() << "/" << false;
    }

    void pathsNameTheFolderAndMakeNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, folder);
        QFETCH(bool, reportInFolder);
        const QString userFolder = m_folders->dataHome() + QStringLiteral("/Quorvane");
        // Turns the row's short form into a full path: "" becomes the per-user folder, "/" the
        // work folder itself, and "/not/yet" is appended to the work folder.
        const QString start = folder.isEmpty()               ? userFolder
                              : folder == QLatin1String("/") ? m_folders->work()
                                                             : m_folders->work() + folder;
        QProcess paths;
        paths.setWorkingDirectory(m_folders->work());
        paths.start(QStringLiteral(QUORVANE_BINARY), QStringList{QStringLiteral("--paths")} + options);
        QVERIFY(paths.waitForFinished(10000));
        QCOMPARE(paths.exitCode(), 0);
        const QString text = QString::fromUtf8(paths.readAllStandardOutput());
        const bool missing = !QFileInfo(start).isDir();
        QVERIFY2(text.contains(QStringLiteral("Start folder:     ") + start +
                               (missing ? QStringLiteral(" (missing: made at the start)") : QString())),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Results database: ") + start + QStringLiteral("/QVN.mdb\n")),
                 qPrintable(text));
        // In the plain row the two places differ: the database is named in the work folder, the
        // report in the per-user folder. With either folder option both share the start folder.
        const QString report = (reportInFolder ? start : userFolder) + QStringLiteral("/results.html");
        QVERIFY2(text.contains(QStringLiteral("Report:           ") + report + QLatin1Char('\n')),
                 qPrintable(text));
        QCOMPARE(QFileInfo(start).isDir(), !missing);
        QVERIFY(!QFile::exists(userFolder));
    }

    void aFolderThatCannotBeMadeIsRefused()
    {
        // A folder cannot be made beneath a regular file, whoever runs the test. Denied
        // permissions would not stop root.
        QFile blocker(m_folders->work() + QStringLiteral("/a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess process;
        process.setWorkingDirectory(m_folders->work());
        process.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--batch"), QStringLiteral("--folder"),
                                                        blocker.fileName() + QStringLiteral("/x")});
        QVERIFY(process.waitForFinished(10000));
        // The same exit code as for a bad option: the run is refused at the start, unlike the 1 of
        // a search that ran with trouble.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("cannot be made"));
        QVERIFY(m_web->requests().isEmpty());
    }

    void aBadOptionTouchesNothing()
    {
        QProcess process;
        process.setWorkingDirectory(m_folders->work());
        process.start(QStringLiteral(QUORVANE_BINARY),
                      {QStringLiteral("--batch"), QStringLiteral("--levels=9")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--levels takes 1, 2 or 3"));
        QVERIFY(!QFile::exists(m_folders->work() + QStringLiteral("/QVN.mdb")));
        // This test stores no settings of its own, so a Quorvane.conf could only have come from
        // the refused child.
        QVERIFY(!QFile::exists(m_folders->configHome() + QStringLiteral("/Quorvane/Quorvane.conf")));
        QVERIFY(m_web->requests().isEmpty());
    }
};

// The guiless main needs no display. The moc file is included below because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(BatchEndToEndTest)
#include "BatchEndToEndTest.moc"
