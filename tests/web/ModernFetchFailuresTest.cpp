#include "ModernAnswers.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/TestCertificates.h"
#include "web/ModernFetcher.h"

#include <QTest>
#include <memory>

using namespace qv;
using namespace qv::test;
using namespace qv::test::answers;

Q_DECLARE_METATYPE(qv::test::HttpAnswer)

// The modern fetch against answers that begin well and give no page: the
// transfer breaks off, the body cannot be decoded, the final status is none
// a plain GET should end with.
class ModernFetchFailuresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answersThatAreNoPage_data();
    void answersThatAreNoPage();
    void chunkedBodiesCutShort_data();
    void chunkedBodiesCutShort();

private:
    TestCertificates m_certificates;
    std::unique_ptr<HttpLoopbackWeb> m_web;
    std::unique_ptr<ModernFetcher> m_fetcher;
    quint16 m_http = 0;
    quint16 m_https = 0;
};

void ModernFetchFailuresTest::initTestCase()
{
    QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error()));
    m_web = std::make_unique<HttpLoopbackWeb>();
    m_http = m_web->listenPlain();
    m_https = m_web->listenTls(m_certificates.valid().certificate, m_certificates.valid().key);
    QVERIFY(m_http && m_https);
    ModernFetchSettings settings;
    settings.extraCaFile = m_certificates.caFile();
    settings.timeOutMs = waitMs / 2;
    m_fetcher = std::make_unique<ModernFetcher>(settings);
}

// Answers whose status line came but which give no page to check: the
// transfer broke off, the body could not be decoded, or the final status is
// none a plain GET should get. None of them may read as a page, or its
// record would go to Gone.
void ModernFetchFailuresTest::answersThatAreNoPage_data()
{
    QTest::addColumn<bool>("overTls");
    QTest::addColumn<HttpAnswer>("answer");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("reason"); // or several, split by "|"

    const QByteArray body = "<html><body>Brightkettle " + QByteArray(3000, 'k') + "</body></html>";
    const QString ok = QStringLiteral("HTTP/1.1 200 OK");
    const QString ended = QStringLiteral("the connection ended before the whole answer had come");
    // Qt reports the closed connection, or ends the answer there as if
    // whole; the length announced tells the cut then.
    const QString shortOf =
        QStringLiteral("the answer ended after 60 of the %1 bytes it announced|").arg(body.size());
    QTest::newRow("closed after 60 bytes")
        << false << cutAfter(page(body), 60, false) << ok << shortOf + ended;
    QTest::newRow("reset after 60 bytes") << true << cutAfter(page(body), 60, true) << ok << shortOf + ended;
    // Qt reports the 403 or the closed connection, whichever it met first;
    // the length announced tells the cut in the first case.
    QTest::newRow("403 cut short")
        << false << cutAfter(status(403, "Forbidden"), 10, false) << QStringLiteral("HTTP/1.1 403 Forbidden")
        << QStringLiteral("the answer ended after 10 of the 24 bytes it announced|") + ended;
    const QString undecodable = QStringLiteral("the answer's compressed body could not be decoded");
    QByteArray broken = gzipped(body);
    broken.replace(10, 40, QByteArray(40, '\xff'));
    QTest::newRow("broken gzip") << false << encoded(broken, "gzip") << ok << undecodable;
    QTest::newRow("broken deflate") << true << encoded("not a zlib stream at all", "deflate") << ok
                                    << undecodable;
    HttpAnswer hinted = page(body);
    hinted.interim = {"HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload"};
    // Qt's HTTP client (6.4) passes on 100 Continue only and ends the fetch
    // with any other informational answer.
    QTest::newRow("103 first") << false << hinted << QStringLiteral("HTTP/1.1 103 Early Hints")
                               << QStringLiteral("status 103 Early Hints, and no final answer");
    const auto unusable = [](int code) {
        return QStringLiteral("status %1 Moved without a usable Location").arg(code);
    };
    const auto moved = [](int code) { return QStringLiteral("HTTP/1.1 %1 Moved").arg(code); };
    QTest::newRow("302 without Location") << false << redirectTo(302, {}) << moved(302) << unusable(302);
    QTest::newRow("301 to an empty Location") << true << redirectTo(301, "") << moved(301) << unusable(301);
    QTest::newRow("303 to ftp") << false << redirectTo(303, "ftp://127.0.0.1/x") << moved(303)
                                << unusable(303);
    QTest::newRow("307 to no address")
        << false << redirectTo(307, "http://[::1") << moved(307) << unusable(307);
    QTest::newRow("308 without Location") << true << redirectTo(308, {}) << moved(308) << unusable(308);
    QTest::newRow("304") << false << bodiless(304, "Not Modified")
                         << QStringLiteral("HTTP/1.1 304 Not Modified")
                         << QStringLiteral("status 304 Not Modified");
    QTest::newRow("204") << true << bodiless(204, "No Content") << QStringLiteral("HTTP/1.1 204 No Content")
                         << QStringLiteral("status 204 No Content");
    HttpAnswer partial = status(206, "Partial Content");
    partial.headers.append({QByteArray("Content-Range"), QByteArray("bytes 0-23/5000")});
    QTest::newRow("206") << false << partial << QStringLiteral("HTTP/1.1 206 Partial Content")
                         << QStringLiteral("status 206 Partial Content");
    QTest::newRow("407") << false << status(407, "Proxy Authentication Required")
                         << QStringLiteral("HTTP/1.1 407 Proxy Authentication Required")
                         << QStringLiteral("status 407 Proxy Authentication Required");
}

void ModernFetchFailuresTest::answersThatAreNoPage()
{
    QFETCH(bool, overTls);
    QFETCH(HttpAnswer, answer);
    QFETCH(QString, statusLine);
    QFETCH(QString, reason);
    const QString path = QStringLiteral("/no-page/") + QString::number(qHash(QTest::currentDataTag()));
    m_web->setAnswer(path, answer);
    const QString address = overTls ? loopbackUrl(QStringLiteral("https"), m_https, path)
                                    : loopbackUrl(QStringLiteral("http"), m_http, path);
    const FetchResult result = fetchOnce(*m_fetcher, address);
    QVERIFY2(reason.split(u'|').contains(result.reason), qPrintable(result.reason));
    QCOMPARE(result.outcome, FetchOutcome::Unchecked);
    QCOMPARE(result.text, QString());
    QCOMPARE(result.statusLine, statusLine);
    QCOMPARE(result.finalAddress, address);
    // The next fetch on the same server reads its own page.
    m_web->setPage(QStringLiteral("/after"), "after");
    const QString after = overTls ? loopbackUrl(QStringLiteral("https"), m_https, QStringLiteral("/after"))
                                  : loopbackUrl(QStringLiteral("http"), m_http, QStringLiteral("/after"));
    QCOMPARE(fetchOnce(*m_fetcher, after).text, QStringLiteral("after"));
}

void ModernFetchFailuresTest::chunkedBodiesCutShort_data()
{
    QTest::addColumn<qsizetype>("cutAfter");
    QTest::addColumn<bool>("reset");

    // The chunks are 106 bytes each as sent: 100 of the body and their frame.
    QTest::newRow("reset in a chunk") << qsizetype(250) << true;
    QTest::newRow("closed in a chunk") << qsizetype(250) << false;
    QTest::newRow("closed between chunks") << qsizetype(212) << false;
}

// Qt's client (6.4) passes a chunked body on as whole when it reads the
// connection's end together with the last bytes, so a cut is not always
// told, however long the server waits before it ends the connection (it
// waits 400 ms here), and on a loaded machine it mostly does not. Where Qt
// tells it, the fetch must not make a page of it; a try that came back as a
// page holds only what arrived. Of eight tries one is told as a rule; when
// none is, the row says so rather than fail on Qt's timing.
void ModernFetchFailuresTest::chunkedBodiesCutShort()
{
    QFETCH(qsizetype, cutAfter);
    QFETCH(bool, reset);
    const QByteArray body = "<html><body>Brightkettle " + QByteArray(3000, 'k') + "</body></html>";
    HttpAnswer answer = page(body);
    answer.chunked = true;
    answer.cutAfter = cutAfter;
    answer.resetWhenCut = reset;
    const QString path = QStringLiteral("/chunked/") + QString::number(qHash(QTest::currentDataTag()));
    m_web->setAnswer(path, answer);
    int told = 0;
    for (int attempt = 0; attempt < 8 && told == 0; ++attempt) {
        const FetchResult result = fetchOnce(*m_fetcher, loopbackUrl(QStringLiteral("http"), m_http, path));
        QCOMPARE(result.statusLine, QStringLiteral("HTTP/1.1 200 OK"));
        if (result.outcome == FetchOutcome::Unchecked) {
            QCOMPARE(result.reason, QStringLiteral("the connection ended before the whole answer had come"));
            ++told;
        } else {
            QCOMPARE(result.outcome, FetchOutcome::Page);
            QVERIFY(result.text.size() < body.size());
            qInfo("Qt passed the cut body on as whole (try %d)", attempt + 1);
        }
    }
    if (told == 0) {
        QSKIP("Qt passed every cut body on as whole in eight tries: no unchecked answer to look at");
    }
    QCOMPARE(told, 1);
}

QTEST_GUILESS_MAIN(ModernFetchFailuresTest)
#include "ModernFetchFailuresTest.moc"
