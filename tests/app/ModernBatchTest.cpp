/*
 * Runs the program's binary as a child process and judges it from outside: by its exit status, its
 * output, the report, the stored history and the requests that reach a loopback web. storeSetup
 * writes the settings the child will read, runBatch starts it, and storedUrls, report and
 * requested read what it left behind. Each test row gets new folders and a new web from init, so
 * several runs within one row share a history, but rows do not. The certificates are made once and
 * reused.
 */
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "sources/PagesFoundBefore.h"
#include "sources/StoredSources.h"
#include "store/ResultsDatabase.h"
#include "support/ChildProcess.h"
#include "support/StoredHistory.h"
#include "support/TestFolders.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/TestCertificates.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// QTest carries the values of a data column in a QVariant, and this makes HttpAnswer known to it.
Q_DECLARE_METATYPE(qv::test::HttpAnswer)

using namespace qv;
using namespace qv::test;

namespace {

// The web's pages are keyed by path and query together, and requested() looks for the same text,
// so this must equal what storeSetup's template yields for "acme".
const QString SourcePath = QStringLiteral("/search?q=acme&format=json");
// Infoseek's query for "acme", as the classic web asks it.
const QString InfoseekQuery = QStringLiteral("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100");

} // namespace

// The headless run on the modern web over https, as a child process, against
// a loopback web whose certificate only the extra CA of the settings trusts.
class ModernBatchTest : public QObject
{
    Q_OBJECT

private:
    TestCertificates m_certificates;
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<HttpLoopbackWeb> m_web;
    quint16 m_https = 0;
    quint16 m_plain = 0;

    QString page(const QString& path) const { return loopbackUrl(QStringLiteral("https"), m_https, path); }

    ChildOutcome runBatch(const QStringList& options = {})
    {
        return runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work(), options);
    }

    // The engines' hosts lead to the plain port, the source to the https one.
    void storeSetup(bool modernWeb)
    {
        SettingsStore store;
        MainForm form;
        EngineHosts hosts;
        // Every engine is pointed at the loopback web, so that a run on the classic web asks no
        // real host.
        for (const QString& key : EngineHosts::keys()) {
            hosts.setHost(key, QStringLiteral("127.0.0.1:%1").arg(m_plain));
        }
        form.trademarks.append(QStringLiteral("acme"));
        form.timeOutAdjustSlider.setValue(1);
        saveSettings(store, form, hosts, nullptr);
        saveWebAccess(store, WebAccessSettings{modernWeb, m_certificates.caFile(), 0});
        saveSearchSources(store, {SearchSource{QStringLiteral("finder"), SourceKind::SearxngJson,
                                               page(QStringLiteral("/search?q={query}&format=json")), true}});
        // The child is another process and reads the settings from the disk, so they must be
        // written out before it starts.
        QVERIFY(store.sync());
    }

    QStringList storedUrls(Table table)
    {
        // The member of the same name hides the namespace's function, so the call has to be
        // qualified.
        return test::storedUrls(m_folders->work() + QStringLiteral("/QVN.mdb"), table);
    }

    QByteArray report() const
    {
        QFile file(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool requested(const QString& path) const
    {
        for (const QByteArray& head : m_web->requests()) {
            // The character after the path must end it, so that a longer query does not match. A
            // space comes before an HTTP version; a carriage return ends a request line that names
            // none.
            if (head.startsWith("GET " + path.toUtf8() + ' ') ||
                head.startsWith("GET " + path.toUtf8() + '\r')) {
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error())); }

    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<HttpLoopbackWeb>();
        // The ports come first, because page() builds the addresses in the answer below from
        // m_https.
        m_https = m_web->listenTls(m_certificates.valid().certificate, m_certificates.valid().key);
        m_plain = m_web->listenPlain();
        QVERIFY(m_https && m_plain);
        const QByteArray answer = "{\"results\":[{\"url\":\"" + page(QStringLiteral("/p1.html")).toUtf8() +
                                  "\"},{\"url\":\"" + page(QStringLiteral("/p2.html")).toUtf8() + "\"}]}";
        m_web->setPage(SourcePath, answer, "application/json");
        m_web->setPage(InfoseekQuery, "<html>no results</html>");
        m_web->setPage(QStringLiteral("/p1.html"), "<html><b>Acme</b> widgets</html>");
        m_web->setPage(QStringLiteral("/p2.html"), "<html>made by acme</html>");
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    void aPageThatCouldNotBeCheckedKeepsItsHistory_data()
    {
        QTest::addColumn<HttpAnswer>("failing");
        QTest::addColumn<QByteArray>("reason");

        // The body holds the keyword, so a check that ignored the status would count the page as
        // Still There instead of Could Not Be Checked.
        HttpAnswer failing;
        failing.status = 500;
        failing.reason = "Internal Server Error";
        failing.body = "<html>acme, but broken</html>";
        QTest::newRow("status 500") << failing << QByteArray("status 500 Internal Server Error");
        // Without the keyword, the page read from what came would be Gone.
        HttpAnswer cut;
        cut.headers = {{"Content-Type", "text/html"}, {"Content-Encoding", "deflate"}};
        // qCompress puts a four-byte length before the zlib stream; dropping it leaves what HTTP
        // calls deflate. The connection closes after 12 bytes of the body, before the stream ends.
        cut.body = qCompress("<html>made by acme, or " + QByteArray(300, 'x') + " not</html>").mid(4);
        cut.cutAfter = 12;
        QTest::newRow("deflate body cut by a close")
            << cut << QByteArray("the answer's compressed body ended early");
    }

    void aPageThatCouldNotBeCheckedKeepsItsHistory()
    {
        QFETCH(HttpAnswer, failing);
        QFETCH(QByteArray, reason);
        storeSetup(true);
        const QStringList both{page(QStringLiteral("/p1.html")), page(QStringLiteral("/p2.html"))};

        const ChildOutcome first = runBatch();
        QCOMPARE(first.exitCode, 0);
        QVERIFY(first.errorOutput.contains(QStringLiteral("Searching finder for acme\n")));
        QCOMPARE(batchSummary(first),
                 QStringLiteral("New This Time: 2, Still There: 0, Gone: 0, Returned: 0, "
                                "Could Not Be Checked: 0"));
        QCOMPARE(storedUrls(Table::Current), both);

        // The source still lists both pages; only p2's own answer changes. Of the two, p1 counts
        // as Still There and p2 as Could Not Be Checked, and p2 must stay in Current, not move to
        // Gone.
        m_web->setAnswer(QStringLiteral("/p2.html"), failing);
        const ChildOutcome second = runBatch();
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(batchSummary(second),
                 QStringLiteral("New This Time: 0, Still There: 1, Gone: 0, Returned: 0, "
                                "Could Not Be Checked: 1"));
        QVERIFY2(second.errorOutput.contains(QStringLiteral("1 page could not be checked")),
                 qPrintable(second.errorOutput));
        QCOMPARE(storedUrls(Table::Current), both);
        QVERIFY(storedUrls(Table::Gone).isEmpty());
        const QByteArray p2 = page(QStringLiteral("/p2.html")).toUtf8();
        QVERIFY(report().contains("Could Not Be Checked:</font></th></tr><tr><td bgcolor=#EEEEEE><a href=" +
                                  p2 + ">" + p2 + "</a></td></th><tr><td>acme: " + reason));

        // p2 never left Current, so once it can be read again it is Still There, and neither New
        // nor Returned.
        m_web->setPage(QStringLiteral("/p2.html"), "<html>made by acme</html>");
        const ChildOutcome third = runBatch();
        QCOMPARE(third.exitCode, 0);
        QCOMPARE(batchSummary(third),
                 QStringLiteral("New This Time: 0, Still There: 2, Gone: 0, Returned: 0, "
                                "Could Not Be Checked: 0"));
        // With a count of 0 the report leaves the whole section out, heading included.
        QVERIFY(!report().contains("Could Not Be Checked"));
    }

    void theCommandLineOverridesTheSetting_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("modern");

        // The last column is the web expected to be used: an option decides when one is given, the
        // stored setting when not.
        QTest::newRow("classic setting") << false << QStringList{} << false;
        QTest::newRow("classic setting, --modern-web") << false << QStringList{"--modern-web"} << true;
        QTest::newRow("modern setting") << true << QStringList{} << true;
        QTest::newRow("modern setting, --classic-web") << true << QStringList{"--classic-web"} << false;
    }

    void theCommandLineOverridesTheSetting()
    {
        QFETCH(bool, setting);
        QFETCH(QStringList, options);
        QFETCH(bool, modern);
        storeSetup(setting);
        const ChildOutcome outcome = runBatch(options);
        QCOMPARE(outcome.exitCode, 0);
        // Each web is known by a request that only it makes: the source's path on the modern one,
        // Infoseek's query on the classic one.
        QCOMPARE(requested(SourcePath), modern);
        QCOMPARE(requested(InfoseekQuery), !modern);
        // The count of unchecked pages ends the summary only on the modern web. The classic run
        // finds nothing, since Infoseek's answer lists no page, so its history stays empty
        // although the status is 0.
        QCOMPARE(batchSummary(outcome).endsWith(QStringLiteral("Could Not Be Checked: 0")), modern);
        QCOMPARE(storedUrls(Table::Current).size(), modern ? 2 : 0);
        // The override holds for the run only.
        SettingsStore store;
        QCOMPARE(loadWebAccess(store).modernWeb, setting);
    }

    void aRunThatAskedNothingLeavesTheReport_data()
    {
        QTest::addColumn<int>("failure"); // 0: no source turned on, else the source's answer
        QTest::addColumn<bool>("pagesFoundBefore");

        QTest::newRow("the source answers 503") << 503 << false;
        QTest::newRow("the source's answer is cut short") << 200 << false;
        QTest::newRow("no source turned on") << 0 << false;
        QTest::newRow("the source answers 503, pages found before checked") << 503 << true;
    }

    // A first run finds p1 and p2; a second that could ask nothing leaves
    // the report and the history as they were, and its JSON says it
    // searched nothing, whatever the lists hold from the first. With the
    // pages found before to check, it checks them and reports them.
    void aRunThatAskedNothingLeavesTheReport()
    {
        QFETCH(int, failure);
        QFETCH(bool, pagesFoundBefore);
        storeSetup(true);
        {
            SettingsStore store;
            savePagesFoundBefore(store, pagesFoundBefore);
            QVERIFY(store.sync());
        }
        const ChildOutcome first = runBatch({QStringLiteral("--json")});
        QCOMPARE(first.exitCode, 0);
        const QJsonObject found = QJsonDocument::fromJson(first.output.toUtf8()).object();
        QCOMPARE(found.value(QStringLiteral("searched")).toBool(false), true);
        QCOMPARE(found.value(QStringLiteral("groups"))
                     .toObject()
                     .value(QStringLiteral("new"))
                     .toObject()
                     .value(QStringLiteral("count")),
                 QJsonValue(2));
        const QByteArray firstReport = report();
        QVERIFY(firstReport.contains("p2.html"));

        if (failure == 0) {
            SettingsStore store;
            saveSearchSources(store, {});
            QVERIFY(store.sync());
        } else {
            HttpAnswer answer;
            answer.status = failure;
            answer.reason = failure == 200 ? "OK" : "Service Unavailable";
            answer.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
            // The JSON is whole and followed by 200 spaces, and a cut 100 bytes before the end
            // falls among those spaces. What arrived would still parse, so only the missing length
            // tells that the answer was cut short. A cutAfter of -1 cuts nothing.
            answer.body = "{\"results\":[{\"url\":\"" + page(QStringLiteral("/p1.html")).toUtf8() + "\"}]}" +
                          QByteArray(200, ' ');
            answer.cutAfter = failure == 200 ? answer.body.size() - 100 : -1;
            m_web->setAnswer(SourcePath, answer);
        }
        const ChildOutcome second = runBatch({QStringLiteral("--json")});
        // Status 3 holds in all the rows, even where the pages found before are checked: it tells
        // that no source answered.
        QCOMPARE(second.exitCode, 3);
        const QJsonObject none = QJsonDocument::fromJson(second.output.toUtf8()).object();
        QCOMPARE(none.value(QStringLiteral("exit_status")), QJsonValue(3));
        const QJsonObject groups = none.value(QStringLiteral("groups")).toObject();
        QCOMPARE(groups.size(), 4);
        // p1 and p2 come from the first run's history here and are checked again: the JSON says
        // that the run searched, both pages count as Still There, and the report is written anew.
        if (pagesFoundBefore) {
            QCOMPARE(none.value(QStringLiteral("searched")), QJsonValue(true));
            QCOMPARE(groups.value(QStringLiteral("still_there")).toObject().value(QStringLiteral("count")),
                     QJsonValue(2));
            QCOMPARE(storedUrls(Table::Current).size(), 2);
            QVERIFY(storedUrls(Table::Gone).isEmpty());
            QVERIFY(report() != firstReport);
            return;
        }
        QCOMPARE(report(), firstReport);
        QCOMPARE(storedUrls(Table::Current),
                 (QStringList{page(QStringLiteral("/p1.html")), page(QStringLiteral("/p2.html"))}));
        QVERIFY(storedUrls(Table::Gone).isEmpty());
        QCOMPARE(none.value(QStringLiteral("searched")), QJsonValue(false));
        // The database still holds two pages, but the counts describe this run, which checked
        // none.
        for (const QJsonValue& group : groups) {
            QCOMPARE(group.toObject().value(QStringLiteral("count")), QJsonValue(0));
        }
        QVERIFY(!none.value(QStringLiteral("warnings")).toArray().isEmpty());
    }

    void aModernRunWithNoSourceOnEndsWithStatus3()
    {
        storeSetup(true);
        SettingsStore store;
        // Replaces the source that storeSetup has just turned on with an empty list.
        saveSearchSources(store, {});
        QVERIFY(store.sync());
        const ChildOutcome outcome = runBatch();
        QCOMPARE(outcome.exitCode, 3);
        QVERIFY(outcome.errorOutput.contains(QStringLiteral("no search source is turned on")));
        // Without a window, the message names the settings file's section too.
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral(
                     "Tools > Search Sources..., or the section [SearchSources] of the settings file")),
                 qPrintable(outcome.errorOutput));
        // The engines' hosts lead to this same web, so an empty list also shows that the run did
        // not fall back to the classic web.
        QVERIFY(m_web->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ModernBatchTest)
#include "ModernBatchTest.moc"
