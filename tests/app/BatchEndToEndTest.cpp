/*
 * Runs the built program as a child process against a loopback web server and judges it from
 * outside: by exit code, error output, stored lists, results database and HTML report. Each test
 * gets its own folders and server from init(), stores the settings the child will read, and then
 * starts it one or more times. Runs in the same folder build on each other's database, which is
 * how a page's history is tested. The setup needs the server's address, so the server must be
 * running first.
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
#include <QProcess>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Infoseek's result page for the keyword "acme"; every other engine finds nothing.
const QString InfoseekQuery = QStringLiteral("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100");

} // namespace

class BatchEndToEndTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<LoopbackWeb> m_web;

    // Starts the child in the work folder, where the tests without a folder option expect QVN.mdb.
    ChildOutcome runBatch(const QStringList& options = {})
    {
        return runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work(), options);
    }

    // Writes the settings through the program's own classes, so the child finds them in the form
    // it would have saved itself.
    void storeSetup(const QStringList& keywords)
    {
        SettingsStore store;
        MainForm form;
        EngineHosts hosts;
        // Every engine is pointed at the loopback server, so the searches ask it instead of the
        // real engines.
        for (const QString& key : EngineHosts::keys()) {
            hosts.setHost(key, m_web->host());
        }
        for (const QString& keyword : keywords) {
            form.trademarks.append(keyword);
        }
        form.timeOutAdjustSlider.setValue(1);
        saveSettings(store, form, hosts, nullptr);
        // The child is another process and sees only what has been written out, so this must come
        // before it starts.
        QVERIFY(store.sync());
    }

    // Gives each record as "URL keyword checks", for example an address followed by " acme 0", so
    // one list comparison covers all three fields.
    QStringList storedUrls(Table table)
    {
        ResultsDatabase database;
        if (!database.open(m_folders->work() + QStringLiteral("/QVN.mdb"))) {
            // A marker entry rather than an empty list: a test that expects an empty table must
            // not pass because the database failed to open.
            return {QStringLiteral("cannot open")};
        }
        QStringList urls;
        for (const Record& record : database.records(table)) {
            urls << record.URL + QStringLiteral(" ") + record.keyWord + QStringLiteral(" ") +
                        QString::number(record.Checks);
        }
        return urls;
    }

    QByteArray report() const
    {
        QFile file(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html"));
        // A missing report reads as empty, which makes the checks on its content fail.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<LoopbackWeb>();
        QVERIFY(m_web->startInThread());
        // Two links lead to pages of the loopback server and one to the engine's own help page.
        // The tests expect 2 new pages, so the help link must not be counted.
        const QByteArray results = "<a href=\"" + m_web->url(QStringLiteral("/p1.html")).toUtf8() +
                                   "\">one</a>" + "<a href=\"" +
                                   m_web->url(QStringLiteral("/p2.html")).toUtf8() + "\">two</a>" +
                                   "<a href=\"http://www.infoseek.com/help.html\">help</a>";
        m_web->setPage(InfoseekQuery, results);
        // The keyword is stored as "acme" but stands here as "Acme", so finding this page needs a
        // match that ignores case.
        m_web->setPage(QStringLiteral("/p1.html"), "<html><b>Acme</b> widgets</html>");
        m_web->setPage(QStringLiteral("/p2.html"), "<html>made by acme</html>");
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    // Page p1 keeps the keyword throughout while p2 has it, loses it and regains it. The counts
    // for new, still there, gone and returned thus go 2,0,0,0, then 0,1,1,0, then 0,1,0,1.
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
        // This list heads its addresses with "**** acme:", while the results list below uses the
        // bare keyword.
        QCOMPARE(storedList(QStringLiteral("new_sites")),
                 (QStringList{QStringLiteral("**** acme:"), p1, p2}));
        QCOMPARE(storedList(QStringLiteral("results")), (QStringList{QStringLiteral("acme"), p1, p2}));
        QCOMPARE(storedUrls(Table::Current),
                 (QStringList{p1 + QStringLiteral(" acme 0"), p2 + QStringLiteral(" acme 0")}));
        // The page's source must appear escaped, so that its markup shows as text in the report.
        // The tags around it are compared byte for byte, in the order the program writes them.
        QVERIFY(report().contains("<a href=" + p2.toUtf8() + ">" + p2.toUtf8() +
                                  "</a></td></th><tr><td>"
                                  "&lt;html&gt;made by acme&lt;/html&gt;</td></tr>"));

        // The page still answers, only without the keyword: that alone must count as gone.
        m_web->setPage(QStringLiteral("/p2.html"), "<html>nothing to see</html>");
        ChildOutcome second = runBatch();
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(batchSummary(second),
                 QStringLiteral("New This Time: 0, Still There: 1, Gone: 1, Returned: 0"));
        // This list holds the reason under the keyword, not the address; the address is checked in
        // the Gone table.
        QCOMPARE(storedList(QStringLiteral("removed_sites_text")),
                 (QStringList{QStringLiteral("acme"), QStringLiteral("TM Removed from site")}));
        // The record has moved out of Current, and its check count has gone from 0 to 1.
        QCOMPARE(storedUrls(Table::Gone), QStringList{p2 + QStringLiteral(" acme 1")});
        QVERIFY(report().contains("<tr><td>TM Removed from site</td></tr>"));

        m_web->setPage(QStringLiteral("/p2.html"), "<html>ACME is back</html>");
        ChildOutcome third = runBatch();
        QCOMPARE(third.exitCode, 0);
        QCOMPARE(batchSummary(third),
                 QStringLiteral("New This Time: 0, Still There: 1, Gone: 0, Returned: 1"));
        QCOMPARE(storedList(QStringLiteral("returned_sites")),
                 (QStringList{QStringLiteral("**** acme:"), p2}));
        // A returned page must leave Gone and stand in Current again, which makes two records
        // there with p1.
        QVERIFY(storedUrls(Table::Gone).isEmpty());
        QCOMPARE(storedUrls(Table::Current).size(), 2);
        QVERIFY(report().endsWith("</table>\r\n"));
    }

    void anAdditionalSiteGivenOnTheCommandLineIsCrawled()
    {
        storeSetup({QStringLiteral("acme")});
        m_web->setPage(QStringLiteral("/"), "<a href=\"p3.html\">three</a>");
        // The site is given with a trailing slash, and the crawl puts another before the relative
        // link "p3.html". The page is therefore served, and later expected, under "//p3.html".
        m_web->setPage(QStringLiteral("//p3.html"), "acme three");
        const ChildOutcome outcome = runBatch({QStringLiteral("--site"), m_web->host() + QStringLiteral("/"),
                                               QStringLiteral("--levels"), QStringLiteral("1")});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(outcome.errorOutput.contains(QStringLiteral("Spidering ") + m_web->url(QStringLiteral("/"))));
        QVERIFY(storedList(QStringLiteral("new_sites")).contains(m_web->url(QStringLiteral("//p3.html"))));
    }

    void aDatabaseThatCannotBeOpenedIsKeptAndReported()
    {
        storeSetup({QStringLiteral("acme")});
        // Bytes that are no SQLite file, so opening the database has to fail although the file
        // exists and can be read.
        const QByteArray garbage(4096, 'x');
        {
            // The inner scope closes the file, so the content is on disk before the child looks at
            // it.
            QFile file(m_folders->work() + QStringLiteral("/QVN.mdb"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        const ChildOutcome outcome = runBatch();
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(
            outcome.errorOutput.contains(QStringLiteral("The results database QVN.mdb could not be opened")));
        // The search still runs to its end without a database and counts both pages as new; only
        // the exit code 1 and the message tell of the trouble.
        QCOMPARE(batchSummary(outcome),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0"));
        QFile file(m_folders->work() + QStringLiteral("/QVN.mdb"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The user's file must be left byte for byte as it was, neither replaced nor repaired.
        QCOMPARE(file.readAll(), garbage);
    }

    // Started from two different folders, the runs that name the per-user
    // folder keep one history between them; --folder makes its folder.
    void oneHistoryWhereverTheProgramStarts()
    {
        storeSetup({QStringLiteral("acme")});
        const QString elsewhere = m_folders->work() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        auto runIn = [](const QString& folder, const QStringList& options) {
            return runBatchChild(QStringLiteral(QUORVANE_BINARY), folder, options);
        };
        const QString userFolder = m_folders->dataHome() + QStringLiteral("/Quorvane");

        const ChildOutcome first = runIn(m_folders->work(), {QStringLiteral("--user-folder")});
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(batchSummary(first),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0"));
        const ChildOutcome second = runIn(elsewhere, {QStringLiteral("--user-folder")});
        // Two pages still there, and none new, show that this run read the database the first one
        // wrote from another folder.
        QCOMPARE(batchSummary(second),
                 QStringLiteral("New This Time: 0, Still There: 2, Gone: 0, Returned: 0"));
        QVERIFY(QFile::exists(userFolder + QStringLiteral("/QVN.mdb")));
        // Neither starting folder may gain a database of its own.
        QVERIFY(!QFile::exists(m_folders->work() + QStringLiteral("/QVN.mdb")));
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/QVN.mdb")));

        const QString named = m_folders->work() + QStringLiteral("/made/for/it");
        // With both options given, the named folder wins: its history starts empty, so both pages
        // are new again. None of its three levels exists beforehand.
        const ChildOutcome third =
            runIn(elsewhere, {QStringLiteral("--user-folder"), QStringLiteral("--folder"), named});
        QCOMPARE(batchSummary(third),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0"));
        QVERIFY(QFile::exists(named + QStringLiteral("/QVN.mdb")));

        // Asks only for the paths, without a search, and must name the same database the runs
        // used.
        QProcess paths;
        paths.setWorkingDirectory(elsewhere);
        paths.start(QStringLiteral(QUORVANE_BINARY),
                    {QStringLiteral("--paths"), QStringLiteral("--user-folder")});
        QVERIFY(paths.waitForFinished(10000));
        QVERIFY(paths.readAllStandardOutput().contains(
            QStringLiteral("Results database: %1/QVN.mdb\n").arg(userFolder).toUtf8()));
    }

    void aFolderThatCannotBeMadeIsRefused()
    {
        // An ordinary file stands where a parent folder would be needed, so creating the folder
        // fails whatever the user's rights are.
        QFile blocker(m_folders->work() + QStringLiteral("/a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess process;
        process.setWorkingDirectory(m_folders->work());
        process.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--batch"), QStringLiteral("--folder"),
                                                        blocker.fileName() + QStringLiteral("/x")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("cannot be made"));
        // The refusal has to come before the search, so the server must not have seen a single
        // request.
        QVERIFY(m_web->requests().isEmpty());
    }

    // No setup is stored here on purpose of the checks below: a settings file found afterwards
    // could only come from the child.
    void aBadOptionTouchesNothing()
    {
        QProcess process;
        process.setWorkingDirectory(m_folders->work());
        process.start(QStringLiteral(QUORVANE_BINARY),
                      {QStringLiteral("--batch"), QStringLiteral("--levels=9")});
        QVERIFY(process.waitForFinished(10000));
        // Refused options end with 2, unlike the 1 of a search whose database could not be opened.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--levels takes 1, 2 or 3"));
        QVERIFY(!QFile::exists(m_folders->work() + QStringLiteral("/QVN.mdb")));
        QVERIFY(!QFile::exists(m_folders->configHome() + QStringLiteral("/Quorvane/Quorvane.conf")));
        QVERIFY(m_web->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(BatchEndToEndTest)
#include "BatchEndToEndTest.moc"
