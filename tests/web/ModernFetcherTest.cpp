/*
 * Runs ModernFetcher against servers on the loopback address and compares each FetchResult with
 * the expected outcome, text, addresses and reason. initTestCase fills the shared members: the
 * certificates, one web with a plain port and four TLS ports, and one fetcher. Tests that need
 * another CA file, time-out or proxy build a fetcher of their own, because those come with the
 * settings or would stay set on the shared one. Qt Test calls each _data method to fill a table,
 * then runs the method of the same name once per row. The tables use the ports, so they depend on
 * initTestCase having passed.
 */
#include "web/ModernFetcher.h"

#include "ModernAnswers.h"
#include "core/Version.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/LoopbackProxy.h"
#include "support/httpweb/TestCertificates.h"
#include "support/loopback/LoopbackWeb.h"
#include "web/PageFetcher.h"
#include "web/TlsTrust.h"

#include <QElapsedTimer>
#include <QSslError>
#include <QTest>
#include <QtEndian>
#include <memory>

using namespace qv;
using qv::test::HttpAnswer;
using qv::test::HttpLoopbackWeb;
using qv::test::LoopbackProxy;
using qv::test::loopbackUrl;
using qv::test::LoopbackWeb;
using qv::test::TestCertificates;
using namespace qv::test::answers;

// Table columns hold these types, and QTest::addColumn and QFETCH need a metatype for each. The
// macro specialises a Qt template, so it stands outside all namespaces and spells the type out in
// full.
Q_DECLARE_METATYPE(qv::test::HttpAnswer)
Q_DECLARE_METATYPE(qv::FetchOutcome)

namespace {

// Builds the expected reason from Qt's own text for the error, so the tests don't repeat wording
// that belongs to Qt.
QString tlsReason(QSslError::SslError error)
{
    return QStringLiteral("TLS failure: ") + QSslError(error).errorString();
}

} // namespace

// The modern fetch against an HTTP/1.1 loopback web, plain and over TLS.
class ModernFetcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answers_data();
    void answers();
    void sendsTheRequestHeaders();
    void redirects_data();
    void redirects();
    void certificates_data();
    void certificates();
    void trustsTheExtraCaBesidesTheSystem();
    void unusableCaFileFailsHttps_data();
    void unusableCaFileFailsHttps();
    void proxies_data();
    void proxies();
    void timeOutEndsTheFetch();
    void keepsAtMostTheCapOfAPage();
    void cancelAllEndsEveryOpenFetch();
    void runsSeveralFetchesAtOnce();
    void refusesWhatIsNoWebAddress();

private:
    // Declared before the web and the fetcher, so it is destroyed after them: both were given
    // paths of files it made.
    TestCertificates m_certificates;
    std::unique_ptr<HttpLoopbackWeb> m_web;
    // Declared after the web, so the fetcher goes first and the servers outlive it.
    std::unique_ptr<ModernFetcher> m_fetcher;
    // Ports are 0 until initTestCase has opened them; it takes a 0 afterwards as a server that
    // could not listen.
    quint16 m_http = 0;
    quint16 m_https = 0;
    quint16 m_expired = 0;
    quint16 m_wrongHost = 0;
    quint16 m_untrusted = 0;
};

// Qt Test calls this once before the first test and runs none of the tests if it fails, so they
// can use the members without checking them.
void ModernFetcherTest::initTestCase()
{
    // Must come first: the TLS ports and the fetcher's settings below take their files from here.
    QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error()));
    m_web = std::make_unique<HttpLoopbackWeb>();
    m_http = m_web->listenPlain();
    m_https = m_web->listenTls(m_certificates.valid().certificate, m_certificates.valid().key);
    m_expired = m_web->listenTls(m_certificates.expired().certificate, m_certificates.expired().key);
    m_wrongHost = m_web->listenTls(m_certificates.wrongHost().certificate, m_certificates.wrongHost().key);
    m_untrusted = m_web->listenTls(m_certificates.untrusted().certificate, m_certificates.untrusted().key);
    QVERIFY(m_http && m_https && m_expired && m_wrongHost && m_untrusted);
    ModernFetchSettings settings;
    settings.extraCaFile = m_certificates.caFile();
    // Half of waitMs, so a fetch that hangs ends with its own time-out before the wait in
    // runsSeveralFetchesAtOnce gives up.
    settings.timeOutMs = waitMs / 2;
    m_fetcher = std::make_unique<ModernFetcher>(settings);
    // An empty problem means the CA file was usable. Without this check a bad file would show up
    // only later, as a failure of every https fetch made with this fetcher.
    QCOMPARE(m_fetcher->caProblem(), QString());
}

// The rows fall into three groups. A Page has text and no reason, Absent has neither, and
// Unchecked has a reason but no text. All three carry the status line the server sent.
void ModernFetcherTest::answers_data()
{
    QTest::addColumn<bool>("overTls");
    QTest::addColumn<HttpAnswer>("answer");
    QTest::addColumn<FetchOutcome>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("reason");

    // Pure ASCII, so fromLatin1 gives the exact text expected. The 3000 equal bytes compress well,
    // which makes the gzip and deflate bodies differ greatly in length from the page.
    const QByteArray body = "<html><body>Brightkettle " + QByteArray(3000, 'k') + "</body></html>";
    const QString text = QString::fromLatin1(body);
    const QString ok = QStringLiteral("HTTP/1.1 200 OK");
    const auto P = FetchOutcome::Page;
    QTest::newRow("http page") << false << page(body) << P << text << ok << QString();
    QTest::newRow("https page") << true << page(body) << P << text << ok << QString();
    QTest::newRow("gzip") << true << encoded(gzipped(body), "gzip") << P << text << ok << QString();
    QTest::newRow("deflate") << false << encoded(deflated(body), "deflate") << P << text << ok << QString();
    // Chunked sends the body in pieces, each with its size; none of that framing may end up in the
    // text.
    HttpAnswer chunked = page(body);
    chunked.chunked = true;
    QTest::newRow("chunked") << true << chunked << P << text << ok << QString();
    // Two layers to undo in order: the chunks are joined first, and only the joined bytes are a
    // gzip stream.
    HttpAnswer gzipChunked = encoded(gzipped(body), "gzip");
    gzipChunked.chunked = true;
    QTest::newRow("gzip chunked") << false << gzipChunked << P << text << ok << QString();
    // Byte 0xE9 is U+00E9 in ISO-8859-1 but an incomplete sequence in UTF-8, so the charset from
    // the header decides the result.
    QTest::newRow("charset in header") << false << page("caf\xe9", "text/html; charset=iso-8859-1") << P
                                       << QStringLiteral("caf\u00e9") << ok << QString();
    // Bytes 0x93 and 0x94 are curly quotes in windows-1252 and control characters in ISO-8859-1,
    // so this row passes only if the charset named in the meta tag is really used.
    QTest::newRow("charset in meta") << true << page("<meta charset=\"windows-1252\">\x93q\x94") << P
                                     << QStringLiteral("<meta charset=\"windows-1252\">\u201cq\u201d") << ok
                                     << QString();
    // 0xC3 0xA9 is one character in UTF-8 and would be two in Latin-1, so the expected single
    // U+00E9 shows that UTF-8 was chosen.
    QTest::newRow("no charset, utf-8")
        << false << page("caf\xc3\xa9") << P << QStringLiteral("caf\u00e9") << ok << QString();
    // The counterpart of the row above: a lone 0xE9 at the end is not valid UTF-8, so the fetch
    // has to fall back to a single-byte charset to get the same character.
    QTest::newRow("no charset, latin-1")
        << false << page("caf\xe9") << P << QStringLiteral("caf\u00e9") << ok << QString();
    // The statuses 403, 401, 400 and 451 count as pages: their body is kept as text and no reason
    // is given, unlike the error statuses further down.
    QTest::newRow("403 is a page") << false << status(403, "Forbidden") << P
                                   << QStringLiteral("<html>status page</html>")
                                   << QStringLiteral("HTTP/1.1 403 Forbidden") << QString();
    QTest::newRow("401 is a page") << false << status(401, "Unauthorized") << P
                                   << QStringLiteral("<html>status page</html>")
                                   << QStringLiteral("HTTP/1.1 401 Unauthorized") << QString();
    QTest::newRow("400 is a page") << true << status(400, "Bad Request") << P
                                   << QStringLiteral("<html>status page</html>")
                                   << QStringLiteral("HTTP/1.1 400 Bad Request") << QString();
    QTest::newRow("451 is a page") << false << status(451, "Unavailable For Legal Reasons") << P
                                   << QStringLiteral("<html>status page</html>")
                                   << QStringLiteral("HTTP/1.1 451 Unavailable For Legal Reasons")
                                   << QString();
    HttpAnswer hinted = page(body);
    // The interim answer has a status line of its own. It must be skipped, because the expected
    // status line and text are those of the 200 that follows.
    hinted.interim = {"HTTP/1.1 100 Continue"};
    QTest::newRow("100 Continue first") << false << hinted << P << text << ok << QString();
    // 404 and 410 say that the page does not exist. That is a definite finding, so the reason
    // stays empty, and no text is passed on.
    QTest::newRow("404") << false << status(404, "Not Found") << FetchOutcome::Absent << QString()
                         << QStringLiteral("HTTP/1.1 404 Not Found") << QString();
    QTest::newRow("410") << true << status(410, "Gone") << FetchOutcome::Absent << QString()
                         << QStringLiteral("HTTP/1.1 410 Gone") << QString();
    // A server error or 429 says nothing about whether the page exists, so the outcome is
    // Unchecked. The reason is the word "status" followed by the code and the phrase from the
    // status line.
    QTest::newRow("500") << false << status(500, "Internal Server Error") << FetchOutcome::Unchecked
                         << QString() << QStringLiteral("HTTP/1.1 500 Internal Server Error")
                         << QStringLiteral("status 500 Internal Server Error");
    QTest::newRow("503") << true << status(503, "Service Unavailable") << FetchOutcome::Unchecked << QString()
                         << QStringLiteral("HTTP/1.1 503 Service Unavailable")
                         << QStringLiteral("status 503 Service Unavailable");
    QTest::newRow("429") << false << status(429, "Too Many Requests") << FetchOutcome::Unchecked << QString()
                         << QStringLiteral("HTTP/1.1 429 Too Many Requests")
                         << QStringLiteral("status 429 Too Many Requests");
}

// Each row puts its answer under a path made from its own tag, so no row can pick up the answer of
// another.
void ModernFetcherTest::answers()
{
    QFETCH(bool, overTls);
    QFETCH(HttpAnswer, answer);
    QFETCH(FetchOutcome, outcome);
    QFETCH(QString, text);
    QFETCH(QString, statusLine);
    QFETCH(QString, reason);
    const QString path =
        QStringLiteral("/answers/") + QString::fromLatin1(QTest::currentDataTag()).toHtmlEscaped();
    // The web is told the path as it appears in the request line, percent-encoded: the tag "gzip
    // chunked" becomes /answers/gzip%20chunked.
    m_web->setAnswer(QString::fromLatin1(QUrl(path).toEncoded()), answer);
    const QString address = overTls ? loopbackUrl(QStringLiteral("https"), m_https, path)
                                    : loopbackUrl(QStringLiteral("http"), m_http, path);
    const FetchResult result = fetchOnce(*m_fetcher, address);
    // A failed QCOMPARE leaves the method, so comparing the reason first makes a failed row print
    // why the fetch failed instead of just a differing outcome.
    QCOMPARE(result.reason, reason);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.text, text);
    QCOMPARE(result.statusLine, statusLine);
    // No redirect is involved, so the final address is the one asked for, in the form
    // QUrl::toString gives, where an encoded space shows as a plain one.
    QCOMPARE(result.finalAddress, QUrl(address).toString());
}

// Checks the raw request head the server recorded, not what the fetcher reports about itself.
void ModernFetcherTest::sendsTheRequestHeaders()
{
    m_web->setPage(QStringLiteral("/headers"), "headers");
    const QString address = loopbackUrl(QStringLiteral("https"), m_https, QStringLiteral("/headers"));
    QCOMPARE(fetchOnce(*m_fetcher, address).text, QStringLiteral("headers"));
    // The fetch above has completed, so the newest recorded head is the one it sent.
    const QByteArray head = m_web->requests().constLast();
    QVERIFY2(head.startsWith("GET /headers HTTP/1.1\r\n"), head.constData());
    // Header names may come in any letter case, so they are searched in a lowered copy. The
    // User-Agent check uses the original head, since its value contains capitals.
    const QByteArray lower = head.toLower();
    QVERIFY(lower.contains("\r\nhost: 127.0.0.1:" + QByteArray::number(m_https) + "\r\n"));
    QVERIFY(head.contains("\r\nUser-Agent: Quorvane/" + versionNumber().toLatin1() + "\r\n"));
    QVERIFY(lower.contains("\r\naccept: text/html"));
    // The codings the fetch decodes itself, and no other.
    QCOMPARE(lower.count("\r\naccept-encoding:"), 1);
    // Matched up to the line end, so one more coding in the list would fail. Qt leaves
    // decompressing to the caller once this header is set by hand, so a coding offered here is one
    // the fetcher must decode.
    QVERIFY(lower.contains("\r\naccept-encoding: gzip, deflate\r\n"));
}

// Sets up the redirects while filling the table. Qt Test calls this once before the first row
// runs, so all paths are in place by then.
void ModernFetcherTest::redirects_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<FetchOutcome>("outcome");
    QTest::addColumn<QString>("finalAddress");
    QTest::addColumn<QString>("reason");

    const auto http = [this](const QString& path) {
        return loopbackUrl(QStringLiteral("http"), m_http, path);
    };
    const auto https = [this](const QString& path) {
        return loopbackUrl(QStringLiteral("https"), m_https, path);
    };
    // The shared end of the rows that succeed; redirects() expects its text, "landed", for each of
    // them.
    m_web->setPage(QStringLiteral("/landing"), "landed");

    m_web->setRedirect(QStringLiteral("/to-https"), https(QStringLiteral("/landing")).toLatin1(), 301);
    QTest::newRow("http to https") << http(QStringLiteral("/to-https")) << FetchOutcome::Page
                                   << https(QStringLiteral("/landing")) << QString();
    // Resolved against the address that redirects: /dir/relative with ../landing gives /landing,
    // on the same scheme, host and port.
    m_web->setRedirect(QStringLiteral("/dir/relative"), "../landing");
    QTest::newRow("relative") << https(QStringLiteral("/dir/relative")) << FetchOutcome::Page
                              << https(QStringLiteral("/landing")) << QString();
    // Builds /chain/1 to /chain/11, each leading to the next and the last to /landing. Where a row
    // enters the chain sets its number of redirects: 11 from /chain/1, 10 from /chain/2.
    for (int i = 1; i <= 11; ++i) {
        const QByteArray next = i == 11 ? QByteArray("/landing") : "/chain/" + QByteArray::number(i + 1);
        m_web->setRedirect(QStringLiteral("/chain/%1").arg(i), next, 307);
    }
    // Exactly at the limit, which must still succeed.
    QTest::newRow("10 redirects") << http(QStringLiteral("/chain/2")) << FetchOutcome::Page
                                  << http(QStringLiteral("/landing")) << QString();
    // One over the limit. Ten redirects are followed, from /chain/1 to /chain/11, and the
    // eleventh, to /landing, is not, so the final address is /chain/11.
    QTest::newRow("11 redirects") << http(QStringLiteral("/chain/1")) << FetchOutcome::Unchecked
                                  << http(QStringLiteral("/chain/11"))
                                  << QStringLiteral("more than 10 redirects");
    m_web->setRedirect(QStringLiteral("/loop/a"), "/loop/b");
    m_web->setRedirect(QStringLiteral("/loop/b"), "/loop/a");
    // A loop is ended by the same limit. Ten hops between two addresses are an even number, so the
    // fetch stops where it began, at /loop/a.
    QTest::newRow("loop") << https(QStringLiteral("/loop/a")) << FetchOutcome::Unchecked
                          << https(QStringLiteral("/loop/a")) << QStringLiteral("more than 10 redirects");
    const QString nowhere = LoopbackWeb::refusingUrl(QStringLiteral("/landing"));
    m_web->setRedirect(QStringLiteral("/to-nowhere"), nowhere.toLatin1(), 307);
    // The final address is the target that refused, not the address that redirected there, so the
    // reason and the address belong together.
    QTest::newRow("to a host that refuses") << http(QStringLiteral("/to-nowhere")) << FetchOutcome::Unchecked
                                            << nowhere << QStringLiteral("no connection: connection refused");
    m_web->setRedirect(QStringLiteral("/to-http"), http(QStringLiteral("/landing")).toLatin1());
    // The final address is the one refused, so the status shows where it led.
    QTest::newRow("https to http refused")
        << https(QStringLiteral("/to-http")) << FetchOutcome::Unchecked << http(QStringLiteral("/landing"))
        << QStringLiteral("a redirect from https to http was refused");
}

void ModernFetcherTest::redirects()
{
    QFETCH(QString, address);
    QFETCH(FetchOutcome, outcome);
    QFETCH(QString, finalAddress);
    QFETCH(QString, reason);
    const FetchResult result = fetchOnce(*m_fetcher, address);
    QCOMPARE(result.reason, reason);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.finalAddress, finalAddress);
    // Only a Page has the text and status line of /landing; for the other rows the reason and the
    // final address tell how far the fetch got.
    if (outcome == FetchOutcome::Page) {
        QCOMPARE(result.text, QStringLiteral("landed"));
        QCOMPARE(result.statusLine, QStringLiteral("HTTP/1.1 200 OK"));
    }
}

// Each port serves a different certificate, so the port chooses the fault and the page behind it
// stays the same.
void ModernFetcherTest::certificates_data()
{
    QTest::addColumn<quint16>("port");
    QTest::addColumn<bool>("trustTheTestCa");
    QTest::addColumn<QString>("reason");

    QTest::newRow("valid") << m_https << true << QString();
    // Same server as the row above, only without the test CA. It shows that the valid row passes
    // because of the extra CA file and not because certificates go unchecked.
    QTest::newRow("valid, test CA not trusted")
        << m_https << false << tlsReason(QSslError::UnableToGetLocalIssuerCertificate);
    QTest::newRow("expired") << m_expired << true << tlsReason(QSslError::CertificateExpired);
    QTest::newRow("wrong host") << m_wrongHost << true << tlsReason(QSslError::HostNameMismatch);
    // The test CA is trusted here, but it did not issue this certificate, so the error is the same
    // as with no test CA at all.
    QTest::newRow("other CA") << m_untrusted << true
                              << tlsReason(QSslError::UnableToGetLocalIssuerCertificate);
}

// The CA file is part of the settings given at construction, so each row builds its own fetcher.
// An empty file name leaves only the system's certificates.
void ModernFetcherTest::certificates()
{
    QFETCH(quint16, port);
    QFETCH(bool, trustTheTestCa);
    QFETCH(QString, reason);
    m_web->setPage(QStringLiteral("/certified"), "certified");
    ModernFetchSettings settings;
    settings.extraCaFile = trustTheTestCa ? m_certificates.caFile() : QString();
    ModernFetcher fetcher(settings);
    const FetchResult result =
        fetchOnce(fetcher, loopbackUrl(QStringLiteral("https"), port, QStringLiteral("/certified")));
    // The reason starts with the first fault found; further ones may follow.
    QVERIFY2(reason.isEmpty() ? result.reason.isEmpty() : result.reason.startsWith(reason),
             qPrintable(result.reason));
    QCOMPARE(result.outcome, reason.isEmpty() ? FetchOutcome::Page : FetchOutcome::Unchecked);
    // The server has the page ready on every port, so an empty text shows that nothing was passed
    // on once the certificate was refused.
    QCOMPARE(result.text, reason.isEmpty() ? QStringLiteral("certified") : QString());
}

// Looks at the TLS configuration directly, without a fetch: an extra CA must add to the system's
// certificates, not replace them.
void ModernFetcherTest::trustsTheExtraCaBesidesTheSystem()
{
    QString problem;
    const QList<QSslCertificate> trusted =
        tlsConfigurationWith(m_certificates.caFile(), problem).caCertificates();
    QCOMPARE(problem, QString());
    const QList<QSslCertificate> testCa = QSslCertificate::fromPath(m_certificates.caFile());
    // Exactly one certificate is expected in the file, which makes first() valid below and
    // accounts for the + 1 in the last check.
    QCOMPARE(testCa.size(), 1);
    QVERIFY(trusted.contains(testCa.first()));
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate& certificate : system) {
        QVERIFY(trusted.contains(certificate));
    }
    // The checks above show that nothing is lost; the size shows that nothing but the test CA was
    // added.
    QCOMPARE(trusted.size(), system.size() + 1);
}

// Two ways a CA file can be unusable: it cannot be opened, or it opens but has no certificate in
// it. A server's key file serves for the second.
void ModernFetcherTest::unusableCaFileFailsHttps_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    const QString missing = m_certificates.caFile() + QStringLiteral(".missing");
    QTest::newRow("missing") << missing
                             << QStringLiteral("the CA certificate file \"%1\" cannot be read").arg(missing);
    const QString key = m_certificates.valid().key;
    QTest::newRow("no certificate in it")
        << key << QStringLiteral("the CA certificate file \"%1\" holds no PEM certificate").arg(key);
}

// With an unusable CA file https must fail with that reason instead of going on with the system's
// certificates alone. Plain http needs no certificates and keeps working.
void ModernFetcherTest::unusableCaFileFailsHttps()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    m_web->setPage(QStringLiteral("/plain"), "plain");
    ModernFetchSettings settings;
    settings.extraCaFile = file;
    ModernFetcher fetcher(settings);
    // The problem is known as soon as the fetcher is built, before any fetch, and the https fetch
    // below reports the same text.
    QCOMPARE(fetcher.caProblem(), reason);
    const FetchResult https =
        fetchOnce(fetcher, loopbackUrl(QStringLiteral("https"), m_https, QStringLiteral("/plain")));
    QCOMPARE(https.outcome, FetchOutcome::Unchecked);
    QCOMPARE(https.reason, reason);
    QCOMPARE(fetchOnce(fetcher, loopbackUrl(QStringLiteral("http"), m_http, QStringLiteral("/plain"))).text,
             QStringLiteral("plain"));
}

// The request line shows how the proxy was used. For https it is asked for a tunnel to host and
// port only, so the path stays hidden from it; for http it gets the full address.
void ModernFetcherTest::proxies_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QString>("reason");

    const QByteArray connect = "CONNECT 127.0.0.1:" + QByteArray::number(m_https) + " HTTP/1.1";
    const QByteArray get = "GET http://127.0.0.1:" + QByteArray::number(m_http) + "/proxied HTTP/1.1";
    QTest::newRow("https through CONNECT") << QStringLiteral("https") << false << connect << QString();
    QTest::newRow("http forwarded") << QStringLiteral("http") << false << get << QString();
    QTest::newRow("https refused") << QStringLiteral("https") << true << connect
                                   << QStringLiteral("the proxy refused: Proxy denied connection");
}

void ModernFetcherTest::proxies()
{
    QFETCH(QString, scheme);
    QFETCH(bool, refusing);
    QFETCH(QByteArray, requestLine);
    QFETCH(QString, reason);
    m_web->setPage(QStringLiteral("/proxied"), "proxied");
    LoopbackProxy proxy(refusing ? LoopbackProxy::Mode::Refuse : LoopbackProxy::Mode::Forward);
    const quint16 proxyPort = proxy.listen();
    QVERIFY(proxyPort);
    ModernFetchSettings settings;
    settings.extraCaFile = m_certificates.caFile();
    ModernFetcher fetcher(settings);
    // Set on a fetcher made for this row; on the shared one the proxy would affect the later
    // tests.
    fetcher.setProxy(QStringLiteral("127.0.0.1"), proxyPort);
    const quint16 port = scheme == QLatin1String("https") ? m_https : m_http;
    const FetchResult result = fetchOnce(fetcher, loopbackUrl(scheme, port, QStringLiteral("/proxied")));
    QCOMPARE(result.reason, reason);
    QCOMPARE(result.text, reason.isEmpty() ? QStringLiteral("proxied") : QString());
    // Qt may try a refused tunnel once more; every try asks for the same.
    const QList<QByteArray> lines = proxy.requestLines();
    // A fetch that went past the proxy would return the same text, so the recorded lines are the
    // proof. An empty list would equal the empty list built below, hence this check first.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines, QList<QByteArray>(lines.size(), requestLine));
}

void ModernFetcherTest::timeOutEndsTheFetch()
{
    HttpAnswer stalled;
    stalled.stall = true;
    m_web->setAnswer(QStringLiteral("/stalled"), stalled);
    ModernFetchSettings settings;
    // 300 ms, which the reason reports in seconds as 0.3 s.
    settings.timeOutMs = 300;
    ModernFetcher fetcher(settings);
    QElapsedTimer clock;
    clock.start();
    const FetchResult result =
        fetchOnce(fetcher, loopbackUrl(QStringLiteral("http"), m_http, QStringLiteral("/stalled")));
    QCOMPARE(result.outcome, FetchOutcome::Unchecked);
    QCOMPARE(result.reason, QStringLiteral("time-out after 0.3 s"));
    // The lower limit leaves 10 ms for a timer that fires slightly early. The upper one is wide
    // enough for a slow machine and still shows that the fetch ended by its time-out.
    QVERIFY2(clock.elapsed() >= 290 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// The cap counts bytes, while the text is made of characters, so a cut may fall inside one. The
// test puts a two-byte character right there.
void ModernFetcherTest::keepsAtMostTheCapOfAPage()
{
    QByteArray body(PageFetcher::MaxPageBytes + 100'000, 'c');
    body.replace(PageFetcher::MaxPageBytes - 1, 2, "\xc3\xa9"); // a character across the cap
    m_web->setPage(QStringLiteral("/huge"), body, "text/html; charset=utf-8");
    const FetchResult result =
        fetchOnce(*m_fetcher, loopbackUrl(QStringLiteral("http"), m_http, QStringLiteral("/huge")));
    QCOMPARE(result.outcome, FetchOutcome::Page);
    // The cap keeps the bytes up to index MaxPageBytes - 1, the last being 0xC3 without its 0xA9.
    // That half character must be dropped, not turned into a replacement character, which leaves
    // MaxPageBytes - 1 letters.
    QCOMPARE(result.text.size(), PageFetcher::MaxPageBytes - 1);
    QVERIFY(!result.text.contains(QChar::ReplacementCharacter));
    // The web is shared by all tests, so the large body is replaced by an empty one.
    m_web->setPage(QStringLiteral("/huge"), {});
}

void ModernFetcherTest::cancelAllEndsEveryOpenFetch()
{
    HttpAnswer stalled;
    stalled.stall = true;
    m_web->setAnswer(QStringLiteral("/stalled"), stalled);
    QStringList reasons;
    // The port decides the scheme; two plain fetches and one over TLS are open together, two of
    // them for the same address.
    for (const quint16 port : {m_http, m_https, m_http}) {
        const QString scheme = port == m_https ? QStringLiteral("https") : QStringLiteral("http");
        m_fetcher->start(loopbackUrl(scheme, port, QStringLiteral("/stalled")),
                         [&](const FetchResult& result) { reasons.append(result.reason); });
    }
    // A fetch counts as open as soon as start returns, before the event loop has run.
    QCOMPARE(m_fetcher->openFetchCount(), 3);
    // Runs the event loop so that the requests can go out and are waiting for an answer when they
    // are cancelled.
    QTest::qWait(100);
    m_fetcher->cancelAll();
    QCOMPARE(m_fetcher->openFetchCount(), 0);
    // The count above must drop at once, but the completions may arrive later from the event loop,
    // so they are waited for.
    QTRY_COMPARE(reasons.size(), 3);
    QCOMPARE(reasons, QStringList(3, QStringLiteral("stopped")));
}

void ModernFetcherTest::runsSeveralFetchesAtOnce()
{
    constexpr int count = 24;
    // One slot for each fetch, filled by index, so the fetches may complete in any order.
    QStringList texts(count);
    int completed = 0;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/many/%1").arg(i);
        m_web->setPage(path, "page " + QByteArray::number(i));
        const QString scheme = i % 2 ? QStringLiteral("https") : QStringLiteral("http");
        // Even numbers go over http, odd ones over https. The completion copies i, because the
        // loop variable has moved on by the time it runs.
        m_fetcher->start(loopbackUrl(scheme, i % 2 ? m_https : m_http, path),
                         [&, i](const FetchResult& result) {
                             texts[i] = result.text;
                             ++completed;
                         });
    }
    QVERIFY(m_fetcher->openFetchCount() > 1);
    QTRY_COMPARE_WITH_TIMEOUT(completed, count, waitMs);
    for (int i = 0; i < count; ++i) {
        // Slot i must hold the page of path i; a result handed to the wrong completion would show
        // here.
        QCOMPARE(texts[i], QStringLiteral("page %1").arg(i));
    }
}

// An address with another scheme, without one, or empty is reported through the completion like
// any other failure, with the address returned unchanged.
void ModernFetcherTest::refusesWhatIsNoWebAddress()
{
    for (const QString& address :
         {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("no address"), QString()}) {
        const FetchResult result = fetchOnce(*m_fetcher, address);
        QCOMPARE(result.outcome, FetchOutcome::Unchecked);
        QCOMPARE(result.reason, QStringLiteral("not an http or https address"));
        QCOMPARE(result.finalAddress, address);
    }
    // For contrast, a proper http address where nothing listens: it gets past the address check
    // and fails at connecting, with a different reason.
    const FetchResult refused = fetchOnce(*m_fetcher, LoopbackWeb::refusingUrl(QStringLiteral("/")));
    QCOMPARE(refused.outcome, FetchOutcome::Unchecked);
    QCOMPARE(refused.reason, QStringLiteral("no connection: connection refused"));
}

// Supplies a main with a QCoreApplication, whose event loop the fetches need, and no GUI. The
// class with Q_OBJECT is defined in a .cpp, so its .moc has to be included after it.
QTEST_GUILESS_MAIN(ModernFetcherTest)
#include "ModernFetcherTest.moc"
