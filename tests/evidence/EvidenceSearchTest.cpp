/*
 * Runs the search program as a child process against web servers on the loopback, then checks the
 * WARC file, database, reports and exports it leaves in a temporary work folder. Before each test,
 * init() creates new folders and servers and fills in the common pages. storeSetup() then saves
 * the settings and the result list the child will read, so it has to run after the ports are known
 * and before the child starts. The tests compare the bytes the server was told to send with the
 * records that readWarcFile() returns, and some also look at the page timeline or read the records
 * through a Node.js script.
 */
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "evidence/WarcReader.h"
#include "settings/EvidenceSettings.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "sources/StoredSources.h"
#include "store/PageTimeline.h"
#include "store/ResultsDatabase.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/TestCertificates.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <zlib.h>

using namespace qv;
using namespace qv::test;

namespace {

HttpAnswer statusAnswer(int status, const QByteArray& reason, const QByteArray& body)
{
    HttpAnswer answer;
    answer.status = status;
    answer.reason = reason;
    answer.body = body;
    return answer;
}

// Window bits 31 mean the largest window, 15, plus 16 for a gzip wrapper instead of a zlib one.
// The single Z_FINISH call has to fit its whole output in the buffer, hence deflateBound(). zlib
// writes no time into this header, so packing the same bytes twice gives equal results; the tests
// rely on that when they pack ZippedBody again to compare it.
QByteArray gzipped(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Gives an empty array unless the stream ends properly within the 1 MiB output buffer, so a cut or
// damaged member can't pass for a shorter page.
QByteArray gunzipped(const QByteArray& bytes)
{
    z_stream stream{};
    inflateInit2(&stream, 31);
    QByteArray out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return whole ? out : QByteArray();
}

// Keeps the order of the file, which the timeline test relies on when it picks the second response
// by index.
QList<ReadRecord> recordsOfType(const QList<ReadRecord>& records, const QByteArray& type)
{
    QList<ReadRecord> found;
    for (const ReadRecord& record : records) {
        if (record.type() == type) {
            found << record;
        }
    }
    return found;
}

// The pointer leads into the caller's list and lasts only as long as that list stays unchanged. An
// unknown or empty id that no record carries gives null, which callers must check before use.
const ReadRecord* recordWithId(const QList<ReadRecord>& records, const QByteArray& id)
{
    for (const ReadRecord& record : records) {
        if (record.field("WARC-Record-ID") == id) {
            return &record;
        }
    }
    return nullptr;
}

const QByteArray PlainBody = "<html><b>Acme</b> on a plain page</html>";
const QByteArray SecureBody = "<html>acme over TLS</html>";
// The long run of one letter packs well, so the gzipped length differs clearly from the plain one
// and a Content-Length taken from the wrong form shows up.
const QByteArray ZippedBody = "<html>acme, sent gzipped " + QByteArray(2000, 'z') + "</html>";
const QByteArray FinalBody = "<html>acme at the end of two redirects</html>";
// The bytes E9 and E8 are é and è in ISO-8859-1 but are not valid UTF-8 here, so the excerpt comes
// out right only if the declared charset is used.
const QByteArray LatinBody = "<html>acme caf\xe9 cr\xe8me</html>";

} // namespace

// A search on the modern web over the loopback, run as the program, read
// back from its evidence by a reader written from the standard.
class EvidenceSearchTest : public QObject
{
    Q_OBJECT

private:
    // Made once for the whole run and shared by the tests, unlike the folders and servers below,
    // which are replaced for each test.
    TestCertificates m_certificates;
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<HttpLoopbackWeb> m_web;
    quint16 m_https = 0;
    quint16 m_plain = 0;

    // Both helpers build full addresses with the port of the current test, so they give usable
    // results only after init() has opened the listeners.
    QString secure(const QString& path) const { return loopbackUrl(QStringLiteral("https"), m_https, path); }
    QString plain(const QString& path) const { return loopbackUrl(QStringLiteral("http"), m_plain, path); }

    // Saves a complete setup for the child: one trademark, "acme", and one search source whose
    // answer lists the given pages. A test that needs other web access or evidence settings saves
    // them after this call, because this one writes its own web access values.
    void storeSetup(const QStringList& pages)
    {
        SettingsStore store;
        MainForm form;
        EngineHosts hosts;
        for (const QString& key : EngineHosts::keys()) {
            // Each engine key is pointed at the plain loopback port, so searches through these
            // hosts reach the test server.
            hosts.setHost(key, QStringLiteral("127.0.0.1:%1").arg(m_plain));
        }
        form.trademarks.append(QStringLiteral("acme"));
        form.timeOutAdjustSlider.setValue(2);
        saveSettings(store, form, hosts, nullptr);
        saveWebAccess(store, WebAccessSettings{true, m_certificates.caFile(), 0});
        // The {query} part is filled with the trademark, so the child asks for
        // /search?q=acme&format=json, the address under which the answer is stored below.
        saveSearchSources(store,
                          {SearchSource{QStringLiteral("finder"), SourceKind::SearxngJson,
                                        secure(QStringLiteral("/search?q={query}&format=json")), true}});
        QByteArray answer = "{\"results\":[";
        for (const QString& page : pages) {
            // The comma is left out only while the text still ends with the opening bracket. Two
            // pages a and b give {"results":[{"url":"a"},{"url":"b"}]}. The addresses are put in
            // unescaped, so they must hold no quotes or backslashes.
            answer += (answer.endsWith('[') ? "" : ",") + ("{\"url\":\"" + page.toUtf8() + "\"}");
        }
        m_web->setPage(QStringLiteral("/search?q=acme&format=json"), answer + "]}", "application/json");
        // The child is a separate process and sees only what has been written out, so the settings
        // must be stored before it starts.
        QVERIFY(store.sync());
    }

    // The file is named after the current month in UTC, for example evidence/2024-05.warc.gz in
    // the work folder. Local time would give the wrong name near a month's end.
    QString evidenceFile() const
    {
        return m_folders->work() + QStringLiteral("/evidence/") +
               QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM")) +
               QStringLiteral(".warc.gz");
    }

private Q_SLOTS:
    // Runs once before the tests. If the certificates can't be made, Qt Test runs none of the test
    // functions, since the TLS listener depends on them.
    void initTestCase() { QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error())); }

    // Qt Test calls this before each test function and skips that function if a check here fails.
    // A port of 0 counts as a listener that did not open.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<HttpLoopbackWeb>();
        m_https = m_web->listenTls(m_certificates.valid().certificate, m_certificates.valid().key);
        m_plain = m_web->listenPlain();
        QVERIFY(m_https && m_plain);
        // Infoseek's query for "acme", as the classic web asks it.
        m_web->setPage(QStringLiteral("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100"),
                       "<html>no results</html>");
        m_web->setPage(QStringLiteral("/plain.html"), PlainBody);
        m_web->setPage(QStringLiteral("/secure.html"), SecureBody);
        // The body is gzipped and also sent in chunks, so one page shows both sides of the rule:
        // the content coding must stay in the record while the transfer coding must go.
        HttpAnswer zipped;
        zipped.headers = {{"Content-Type", "text/html"}, {"Content-Encoding", "gzip"}};
        zipped.body = gzipped(ZippedBody);
        zipped.chunked = true;
        m_web->setAnswer(QStringLiteral("/zipped.html"), zipped);
        // The chain goes from /first to /second on the TLS port, then to /final.html. The second
        // Location is relative, so it resolves against the https address, and the page is expected
        // under secure("/final.html") even though /first is listed as plain http.
        m_web->setRedirect(QStringLiteral("/first"), secure(QStringLiteral("/second")).toUtf8());
        m_web->setRedirect(QStringLiteral("/second"), "/final.html", 301);
        m_web->setPage(QStringLiteral("/final.html"), FinalBody);
        m_web->setPage(QStringLiteral("/latin.html"), LatinBody, "text/html; charset=iso-8859-1");
    }

    // Runs after each test, failed ones included, so no page or setting set by one test carries
    // over to the next.
    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    // Follows five pages from the server to the evidence file and checks the records one by one,
    // then how they point to each other, and last what a repeated search adds.
    void everyRecordOfASearchReadsBackAndVerifies()
    {
        // Maps the final address of each page to the bytes its record must hold. /first and
        // /second are missing on purpose: a response kept for a redirect step would fail the
        // lookup below.
        const QHash<QString, QByteArray> sent{
            {plain(QStringLiteral("/plain.html")), PlainBody},
            {secure(QStringLiteral("/secure.html")), SecureBody},
            {secure(QStringLiteral("/zipped.html")), gzipped(ZippedBody)},
            {secure(QStringLiteral("/final.html")), FinalBody},
            {secure(QStringLiteral("/latin.html")), LatinBody},
        };
        storeSetup({plain(QStringLiteral("/plain.html")), secure(QStringLiteral("/secure.html")),
                    secure(QStringLiteral("/zipped.html")), plain(QStringLiteral("/first")),
                    secure(QStringLiteral("/latin.html"))});
        m_web->setRedirect(QStringLiteral("/first"), secure(QStringLiteral("/second")).toUtf8());
        const ChildOutcome outcome = runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work());
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(batchSummary(outcome).startsWith(QStringLiteral("New This Time: 5,")),
                 qPrintable(outcome.errorOutput));

        const WarcReadout readout = readWarcFile(evidenceFile());
        QVERIFY2(readout.error.isEmpty(), qPrintable(readout.error));
        QCOMPARE(readout.records.first().type(), QByteArray("warcinfo"));
        QVERIFY(readout.records.first().block.contains("software: Quorvane/"));
        // One warcinfo record opens the file, then each of the five pages adds a response, a
        // request and a metadata record: 1 + 3 * 5 = 16.
        QCOMPARE(readout.records.size(), 1 + 3 * 5);
        for (const ReadRecord& record : readout.records) {
            QVERIFY2(digestMatches(record.field("WARC-Block-Digest"), record.block),
                     record.type().constData());
            QCOMPARE(record.version, QByteArray("WARC/1.1"));
            QVERIFY(record.field("WARC-Record-ID").startsWith("<urn:uuid:"));
        }

        const QList<ReadRecord> responses = recordsOfType(readout.records, "response");
        QCOMPARE(responses.size(), 5);
        // Collects the distinct targets. Five responses with five different targets mean that no
        // page was kept twice in place of another.
        QSet<QString> seen;
        for (const ReadRecord& response : responses) {
            const QString target = QString::fromUtf8(response.field("WARC-Target-URI"));
            QVERIFY2(sent.contains(target), qPrintable(target));
            seen << target;
            // The payload is the body as the server sent it, its content
            // coding kept and its chunking undone, with headers to match.
            QCOMPARE(response.httpPayload(), sent.value(target));
            QVERIFY(digestMatches(response.field("WARC-Payload-Digest"), response.httpPayload()));
            // Header names may be in any case, so the head is lowered before the searches. The
            // line break in front of content-encoding makes sure the match begins a line.
            const QByteArray head = response.httpHead().toLower();
            QVERIFY(head.startsWith("http/1.1 200"));
            const bool zipped = target == secure(QStringLiteral("/zipped.html"));
            QCOMPARE(head.contains("\r\ncontent-encoding: gzip\r\n"), zipped);
            if (zipped) {
                QCOMPARE(gunzipped(response.httpPayload()), ZippedBody);
            }
            QVERIFY(!head.contains("transfer-encoding:"));
            // The length must be that of the stored payload. For the zipped page that is the
            // compressed size, not the size of ZippedBody.
            QVERIFY(
                head.contains("content-length: " + QByteArray::number(sent.value(target).size()) + "\r\n"));
            QCOMPARE(response.field("WARC-IP-Address"), QByteArray("127.0.0.1"));
            QCOMPARE(response.field("Content-Type"), QByteArray("application/http;msgtype=response"));
        }
        QCOMPARE(seen.size(), 5);

        // Each request names its response through WARC-Concurrent-To. The id is looked up among
        // all records and the type checked afterwards, so a link to a metadata or warcinfo record
        // fails too.
        for (const ReadRecord& request : recordsOfType(readout.records, "request")) {
            const ReadRecord* response = recordWithId(readout.records, request.field("WARC-Concurrent-To"));
            QVERIFY(response);
            QCOMPARE(response->type(), QByteArray("response"));
            QCOMPARE(request.field("WARC-Target-URI"), response->field("WARC-Target-URI"));
            const QUrl target(QString::fromUtf8(request.field("WARC-Target-URI")));
            // Only the path is compared because none of these pages has a query; a page with one
            // would need it added here.
            QVERIFY(request.block.startsWith("GET " + target.path().toUtf8() + " HTTP/1.1\r\n"));
            QVERIFY(
                request.block.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(target.port()) + "\r\n"));
            // A GET has no body, so the block must end with the blank line after its headers.
            QVERIFY(request.block.endsWith("\r\n\r\n"));
        }

        // Keyed by target address, so that single pages can be picked out below. A block that is
        // not a JSON object gives an empty one, which then fails the value checks.
        QHash<QString, QJsonObject> metadata;
        for (const ReadRecord& record : recordsOfType(readout.records, "metadata")) {
            QVERIFY(recordWithId(readout.records, record.field("WARC-Concurrent-To")));
            metadata.insert(QString::fromUtf8(record.field("WARC-Target-URI")),
                            QJsonDocument::fromJson(record.block).object());
        }
        const QJsonObject zipped = metadata.value(secure(QStringLiteral("/zipped.html")));
        QCOMPARE(zipped.value(QStringLiteral("body")).toString(), QStringLiteral("as-sent"));
        // Headers changed for the record keep their first value here: the server said chunked, and
        // the stored head no longer does. Content-Encoding must not be listed, since it stays in
        // the head unchanged.
        const QJsonObject replaced = zipped.value(QStringLiteral("replacedHeaders")).toObject();
        QCOMPARE(replaced.value(QStringLiteral("Transfer-Encoding")), QStringLiteral("chunked"));
        QVERIFY(!replaced.contains(QStringLiteral("Content-Encoding")));
        QCOMPARE(zipped.value(QStringLiteral("group")).toString(), QStringLiteral("New This Time"));
        QCOMPARE(zipped.value(QStringLiteral("keyword")).toString(), QStringLiteral("acme"));
        // Every page was listed by the one source; the redirected one under the address it listed.
        for (const QJsonObject& fields : std::as_const(metadata)) {
            QCOMPARE(fields.value(QStringLiteral("sources")).toVariant().toStringList(),
                     QStringList{QStringLiteral("finder")});
        }
        const QJsonObject redirected = metadata.value(secure(QStringLiteral("/final.html")));
        QCOMPARE(redirected.value(QStringLiteral("requestedAddress")).toString(),
                 plain(QStringLiteral("/first")));
        // The list holds the addresses reached after the first one, in order and with the final
        // one included. The starting address stands apart in requestedAddress.
        QCOMPARE(redirected.value(QStringLiteral("redirects")).toVariant().toStringList(),
                 QStringList({secure(QStringLiteral("/second")), secure(QStringLiteral("/final.html"))}));
        QCOMPARE(
            metadata.value(plain(QStringLiteral("/plain.html"))).value(QStringLiteral("body")).toString(),
            QStringLiteral("as-sent"));
        QVERIFY(metadata.value(secure(QStringLiteral("/latin.html")))
                    .value(QStringLiteral("excerpt"))
                    .toString()
                    .contains(QStringLiteral("caf\u00e9")));

        // A second search keeps nothing new: the excerpts stayed as they were.
        const ChildOutcome again = runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work());
        QCOMPARE(again.exitCode, 0);
        // The count must stay at 16, so the second run may not even add a warcinfo record of its
        // own.
        QCOMPARE(readWarcFile(evidenceFile()).records.size(), readout.records.size());
    }

    // Takes one page through new, changed, missing, back and unreachable, one search for each
    // state. The --evidence command must then tell the same story and export the copies.
    void theTimelineFollowsAPageOverFiveSearches()
    {
        const QString address = secure(QStringLiteral("/watched.html"));
        storeSetup({address});
        ChildOutcome outcome;
        // Assigns to the outer outcome by reference, so the JSON output of the latest search can
        // still be read after the call.
        const auto search = [&](const QString& expectedSummary) {
            outcome =
                runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work(), {QStringLiteral("--json")});
            QCOMPARE(outcome.exitCode, 0);
            QVERIFY2(batchSummary(outcome).startsWith(expectedSummary), qPrintable(outcome.errorOutput));
        };
        // The script element is there for the export check at the end, where it must show up only
        // as escaped text.
        m_web->setPage(QStringLiteral("/watched.html"), "<html>acme <script>alert(1)</script> first</html>");
        search(QStringLiteral("New This Time: 1, Still There: 0, Gone: 0, Returned: 0"));
        m_web->setPage(QStringLiteral("/watched.html"), "<html>acme changed its words</html>");
        search(QStringLiteral("New This Time: 0, Still There: 1, Gone: 0, Returned: 0"));
        // A 404 moves the page to Gone. Compare the 503 below, which leaves each of these four
        // counts at zero.
        m_web->setAnswer(QStringLiteral("/watched.html"), statusAnswer(404, "Not Found", "gone"));
        search(QStringLiteral("New This Time: 0, Still There: 0, Gone: 1, Returned: 0"));
        m_web->setPage(QStringLiteral("/watched.html"), "<html>acme is back</html>");
        search(QStringLiteral("New This Time: 0, Still There: 0, Gone: 0, Returned: 1"));
        // A missing group or an empty page list ends in an empty object instead of a crash, and
        // the address check that follows then fails.
        const QJsonObject returned =
            QJsonDocument::fromJson(outcome.output.toUtf8())
                .object()[QStringLiteral("groups")][QStringLiteral("returned")][QStringLiteral("pages")][0]
                .toObject();
        QCOMPARE(returned.value(QStringLiteral("address")).toString(), address);
        QVERIFY(
            returned.value(QStringLiteral("record_id")).toString().startsWith(QStringLiteral("urn:uuid:")));
        const QDateTime firstSeen =
            QDateTime::fromString(returned.value(QStringLiteral("first_seen")).toString(), Qt::ISODate);
        // The date must lie within the last two minutes, which is also the time the four searches
        // so far may take.
        QVERIFY(firstSeen.isValid() && firstSeen.secsTo(QDateTime::currentDateTimeUtc()) < 120);
        const QByteArray report =
            fileContents(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html"));
        // The 404 of the third search counts as went 1 and the fourth search as came back 1. The
        // date shown is the day of first_seen from the JSON output, so both outputs must agree.
        QVERIFY2(report.contains(
                     "Timeline:</font></th></tr><tr><td bgcolor=#EEEEEE><a href=" + address.toUtf8() + ">" +
                     address.toUtf8() + "</a></td></th><tr><td>First seen " +
                     firstSeen.toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + "; went 1, came back 1"),
                 report.constData());
        // A fifth search that cannot check the page keeps its record and says why.
        m_web->setAnswer(QStringLiteral("/watched.html"), statusAnswer(503, "Service Unavailable", "busy"));
        search(QStringLiteral(
            "New This Time: 0, Still There: 0, Gone: 0, Returned: 0, Could Not Be Checked: 1"));

        // Started in the same work folder as the searches, where the database and the evidence are
        // kept.
        QProcess evidence;
        evidence.setWorkingDirectory(m_folders->work());
        evidence.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--evidence"), address});
        QVERIFY(evidence.waitForFinished(30000));
        QVERIFY2(evidence.exitStatus() == QProcess::NormalExit && evidence.exitCode() == 0,
                 evidence.readAllStandardError().constData());
        // The output has a fixed order: the address, the first sighting, the counts at index 3,
        // one line for each of the five searches at 4 to 8, and the export folder at 9.
        const QStringList lines =
            QString::fromUtf8(evidence.readAllStandardOutput()).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), address);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("First seen: 20")));
        QCOMPARE(lines.at(3), QStringLiteral("Went: 1, came back: 1"));
        QVERIFY2(lines.at(4).contains(QStringLiteral("  New This Time  (copy urn:uuid:")),
                 qPrintable(lines.at(4)));
        QVERIFY2(lines.at(5).contains(QStringLiteral("  Still There  (excerpt changed; copy urn:uuid:")),
                 qPrintable(lines.at(5)));
        // Matching the end of the line also shows that no copy id follows: a page that is gone has
        // nothing to keep.
        QVERIFY2(lines.at(6).endsWith(QStringLiteral("  Gone  (TM Removed from site)")),
                 qPrintable(lines.at(6)));
        QVERIFY2(lines.at(7).contains(QStringLiteral("  Returned  (excerpt changed; copy urn:uuid:")),
                 qPrintable(lines.at(7)));
        QVERIFY2(
            lines.at(8).endsWith(QStringLiteral("  Could Not Be Checked  (status 503 Service Unavailable)")),
            qPrintable(lines.at(8)));
        QVERIFY(lines.at(9).startsWith(QStringLiteral("Exported to ")));

        // "Exported to " is 12 characters long, so the rest of the line is the folder.
        const QDir exported(lines.at(9).mid(12));
        const WarcReadout records = readWarcFile(exported.filePath(QStringLiteral("records.warc.gz")));
        QVERIFY2(records.error.isEmpty(), qPrintable(records.error));
        // Three copies of three searches, each after the warcinfo record of its search.
        QCOMPARE(records.records.size(), 3 + 3 * 3);
        QCOMPARE(recordsOfType(records.records, "response").at(1).httpPayload(),
                 QByteArray("<html>acme changed its words</html>"));
        // Ids are gathered while walking through the file in order, so another record passes only
        // if its warcinfo came before it. A repeated warcinfo id fails, which means the export
        // must write each one once.
        QStringList warcinfoIds;
        for (const ReadRecord& record : records.records) {
            if (record.type() == "warcinfo") {
                QVERIFY(!warcinfoIds.contains(QString::fromLatin1(record.field("WARC-Record-ID"))));
                warcinfoIds << QString::fromLatin1(record.field("WARC-Record-ID"));
            } else {
                QVERIFY2(warcinfoIds.contains(QString::fromLatin1(record.field("WARC-Warcinfo-ID"))),
                         record.field("WARC-Warcinfo-ID").constData());
            }
        }
        QCOMPARE(warcinfoIds.size(), 3);
        QCOMPARE(records.records.first().type(), QByteArray("warcinfo"));
        const QJsonObject manifest =
            QJsonDocument::fromJson(fileContents(exported.filePath(QStringLiteral("manifest.json"))))
                .object();
        // Compared as lists, so the manifest must name the ids in the order in which they stand in
        // the record file.
        QCOMPARE(manifest.value(QStringLiteral("warcinfo")).toVariant().toStringList(), warcinfoIds);
        QCOMPARE(manifest.value(QStringLiteral("missingWarcinfo")).toArray().size(), 0);
        const QJsonArray files = manifest.value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), 2);
        // Each digest is worked out again from the bytes on disk. Empty content has a valid
        // SHA-256 as well, so it is ruled out first.
        for (const QJsonValue& file : files) {
            const QByteArray bytes = fileContents(exported.filePath(file[QStringLiteral("file")].toString()));
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(file[QStringLiteral("sha256")].toString().toLatin1(),
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
        const QByteArray html = fileContents(exported.filePath(QStringLiteral("timeline.html")));
        // The excerpt is kept as the result lists show it, its angles already escaped; the page
        // escapes it once more, so that it shows that text and runs nothing.
        QVERIFY2(html.contains("acme &amp;lt;script&amp;gt;alert(1)&amp;lt;/script&amp;gt; first"),
                 html.constData());
        // This covers the whole page, so the timeline can't hold a plain script tag of its own
        // either.
        QVERIFY(!html.contains("<script>"));
    }

    // SIGTERM stops the search as Stop does: every copy kept so far reads
    // back whole, and the timeline points at each of them.
    void aSigtermDuringTheSearchLeavesWholeRecords()
    {
        // Twelve large pages, each answered with a delay, keep the search going long enough for
        // the signal to arrive in the middle of it.
        QStringList pages;
        for (int i = 0; i < 12; ++i) {
            pages << secure(QStringLiteral("/slow%1.html").arg(i));
            m_web->setPage(QStringLiteral("/slow%1.html").arg(i),
                           "<html>acme " + QByteArray(50000, 'x') + "</html>");
        }
        storeSetup(pages);
        SettingsStore store;
        // Must come after storeSetup(), which saves 0 as the last value; this replaces it with 1
        // for this test.
        saveWebAccess(store, WebAccessSettings{true, m_certificates.caFile(), 1});
        QVERIFY(store.sync());
        // Only requests for the slow pages wait. The result list is answered at once, so the
        // search gets to its pages quickly.
        m_web->pacing.setAnswerDelay(
            [](const QByteArray& request) { return request.contains("/slow") ? 150 : 0; });

        QProcess process;
        startBatch(process, QStringLiteral(QUORVANE_BINARY), m_folders->work());
        QElapsedTimer waited;
        waited.start();
        // Seven records are the warcinfo and two complete pages of three records each. Reading the
        // file while it grows works because readWarcFile() returns the whole records in front of
        // an unfinished one, and none while the file doesn't exist yet. qWait() keeps this process
        // handling events in the meantime.
        while (readWarcFile(evidenceFile()).records.size() < 7 && waited.elapsed() < 30000) {
            QTest::qWait(20);
        }
        // processId() is 0 once the child has ended, and kill() with 0 would signal the test's own
        // process group, so this check must come before the signal.
        const qint64 pid = process.processId();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGTERM);
        const ChildOutcome outcome = awaitChild(process);
        // The usual shell value for a process ended by a signal; SIGTERM is 15, so 143 is
        // expected.
        QCOMPARE(outcome.exitCode, 128 + SIGTERM);

        const WarcReadout readout = readWarcFile(evidenceFile());
        QVERIFY2(readout.error.isEmpty(), qPrintable(readout.error));
        const QList<ReadRecord> responses = recordsOfType(readout.records, "response");
        // The lower bound follows from the wait above. The upper bound shows that the signal
        // really cut the search short; with all twelve pages kept, the test would prove nothing.
        QVERIFY(responses.size() >= 2 && responses.size() < pages.size());
        // Equal counts mean that the stop did not leave a response without its metadata.
        QCOMPARE(recordsOfType(readout.records, "metadata").size(), responses.size());
        // Opened only after the child has ended, so the counts compared are its final ones.
        ResultsDatabase database;
        QVERIFY(database.open(m_folders->work() + QStringLiteral("/QVN.mdb")));
        PageTimeline timeline(database);
        QCOMPARE(timeline.keptCopies().size(), responses.size());
    }

    // warcio, a reader from the npm registry run with Debian's nodejs,
    // reads the same records: every type, id, target and digest as the
    // standard reader sees them, and each payload to the digest it carries.
    void warcioReadsTheSameRecords()
    {
        // The folder can be set through the environment; otherwise a cache folder in the home
        // directory is used. Without the package the test is reported as skipped, not failed.
        const QString warcio = qEnvironmentVariable(
            "QUORVANE_WARCIO_DIR", QDir::homePath() + QStringLiteral("/.cache/quorvane/warcio-2.4.11"));
        if (!QFileInfo::exists(warcio + QStringLiteral("/node_modules/warcio/package.json"))) {
            QSKIP("warcio is not installed (scripts/setup-warc-reader.sh)");
        }
        storeSetup({plain(QStringLiteral("/plain.html")), secure(QStringLiteral("/zipped.html")),
                    plain(QStringLiteral("/first")), secure(QStringLiteral("/latin.html"))});
        QCOMPARE(runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work()).exitCode, 0);
        const WarcReadout ours = readWarcFile(evidenceFile());
        QVERIFY2(ours.error.isEmpty(), qPrintable(ours.error));

        QProcess node;
        // The script is given the package folder and the evidence file, and has to print one JSON
        // object per line for each record, in file order.
        node.start(QStringLiteral("node"), {QStringLiteral(QUORVANE_WARCIO_SCRIPT), warcio, evidenceFile()});
        QVERIFY(node.waitForFinished(60000));
        QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
        const QList<QByteArray> lines = node.readAllStandardOutput().trimmed().split('\n');
        // Must hold before the loop, which pairs line i with record i.
        QCOMPARE(lines.size(), ours.records.size());
        int zippedResponses = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject theirs = QJsonDocument::fromJson(lines.at(i)).object();
            const ReadRecord& record = ours.records.at(i);
            QCOMPARE(theirs.value(QStringLiteral("type")).toString().toLatin1(), record.type());
            QCOMPARE(theirs.value(QStringLiteral("id")).toString().toLatin1(),
                     record.field("WARC-Record-ID"));
            QCOMPARE(theirs.value(QStringLiteral("blockDigest")).toString().toLatin1(),
                     record.field("WARC-Block-Digest"));
            if (record.type() == "response") {
                QCOMPARE(theirs.value(QStringLiteral("target")).toString().toLatin1(),
                         record.field("WARC-Target-URI"));
                // The page behind /first must show 200 as well, since the record holds the final
                // answer and not a redirect.
                QCOMPARE(theirs.value(QStringLiteral("status")).toInt(), 200);
                // Two forms of the same digest are checked: payloadSha256 is plain hex worked out
                // from the payload, while payloadDigest is the label from the record, with its
                // prefix and base32 text.
                QCOMPARE(theirs.value(QStringLiteral("payloadSha256")).toString().toLatin1(),
                         QCryptographicHash::hash(record.httpPayload(), QCryptographicHash::Sha256).toHex());
                QVERIFY(digestMatches(theirs.value(QStringLiteral("payloadDigest")).toString().toLatin1(),
                                      record.httpPayload()));
                // warcio undoes the kept Content-Encoding to the page the server meant.
                const bool zipped = record.httpHead().toLower().contains("\r\ncontent-encoding: gzip\r\n");
                const QByteArray content = zipped ? gunzipped(record.httpPayload()) : record.httpPayload();
                zippedResponses += zipped ? 1 : 0;
                // gunzipped() gives nothing on a damaged stream, so this reports a failed
                // unpacking before the digests are compared.
                QVERIFY(!content.isEmpty());
                QCOMPARE(theirs.value(QStringLiteral("contentSha256")).toString().toLatin1(),
                         QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
            }
            if (record.type() == "request") {
                QCOMPARE(theirs.value(QStringLiteral("concurrentTo")).toString().toLatin1(),
                         record.field("WARC-Concurrent-To"));
            }
        }
        // Exactly one listed page is sent gzipped. Without this count the comparison could pass
        // with the unpacking branch never taken.
        QCOMPARE(zippedResponses, 1);
    }

    void theClassicModeKeepsNoEvidenceUnlessTurnedOn()
    {
        storeSetup({plain(QStringLiteral("/plain.html"))});
        SettingsStore store;
        // Replaces the web access saved by storeSetup(), which had it turned on. No evidence
        // settings are saved here, so the run goes by the defaults.
        saveWebAccess(store, WebAccessSettings{false, QString(), 0});
        QVERIFY(store.sync());
        const ChildOutcome outcome = runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work());
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(!QDir(m_folders->work() + QStringLiteral("/evidence")).exists());
        ResultsDatabase database;
        QVERIFY(database.open(m_folders->work() + QStringLiteral("/QVN.mdb")));
        PageTimeline timeline(database);
        // The folder check alone would miss a timeline that points at copies which were never
        // written.
        QVERIFY(timeline.keptCopies().isEmpty());
    }

    void theArchiveTurnedOffKeepsNothing()
    {
        storeSetup({plain(QStringLiteral("/plain.html"))});
        SettingsStore store;
        EvidenceSettings off;
        // Only this field differs from the defaults, so the result depends on the archive switch
        // alone.
        off.archive = false;
        saveEvidence(store, off);
        QVERIFY(store.sync());
        const ChildOutcome outcome = runBatchChild(QStringLiteral(QUORVANE_BINARY), m_folders->work());
        QCOMPARE(outcome.exitCode, 0);
        // Shows that the search did find and list the page, so the missing folder below is not
        // just the result of an empty search.
        QVERIFY(batchSummary(outcome).startsWith(QStringLiteral("New This Time: 1,")));
        QVERIFY(!QDir(m_folders->work() + QStringLiteral("/evidence")).exists());
    }
};

// Uses QCoreApplication, so the tests need no display. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(EvidenceSearchTest)
#include "EvidenceSearchTest.moc"
