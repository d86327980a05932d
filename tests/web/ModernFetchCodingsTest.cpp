#include "ModernAnswers.h"
#include "support/PeakMemory.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/TestCertificates.h"
#include "web/ModernFetcher.h"
#include "web/PageFetcher.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <zlib.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::answers;

Q_DECLARE_METATYPE(qv::test::HttpAnswer)

namespace {

constexpr qint64 PageMiB = PageFetcher::MaxPageBytes >> 20;
// What the bomb's fetch may cost beyond what was resident before it: the
// page, its text (two bytes a character), the decoder's growing buffer and
// a copy in passing. Under AddressSanitizer freed memory waits in a
// quarantine (256 MiB at most) before it is reused, and the shadow adds an
// eighth. Decoded whole, the bomb would take 1 GiB.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 PeakBoundMiB = 4 * PageMiB + 64 + 256 + 4 * PageMiB / 8;
#else
constexpr qint64 PeakBoundMiB = 4 * PageMiB + 64;
#endif

// Letters that hardly compress, so that a cut falls inside the stream.
QByteArray pageOfNoise(qsizetype letters)
{
    QRandomGenerator random(23);
    QByteArray noise(letters, 'a');
    for (char& c : noise) {
        c = char('a' + random.bounded(26));
    }
    return "<html><body>Brightkettle " + noise + "</body></html>";
}

QByteArray rawDeflated(const QByteArray& data)
{
    return deflated(data).mid(2).chopped(4);
}

// A gzip stream of `decodedBytes` spaces, made a block at a time.
QByteArray gzipBomb(qint64 decodedBytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray block = "Brightkettle " + QByteArray((1 << 20) - 13, ' ');
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    for (qint64 fed = 0; fed < decodedBytes; fed += block.size()) {
        const int flush = fed + block.size() >= decodedBytes ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(block.data());
        stream.avail_in = uInt(block.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
        block.fill(' ');
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

// The modern fetch asks for gzip and deflate itself and undoes them as the
// body arrives: the codings servers send decode to the page, the body is
// kept as it came, and a compressed body that breaks off, is broken or comes
// in a coding not asked for is no page, whatever the status.
class ModernFetchCodingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void codingsDecodeToThePage_data();
    void codingsDecodeToThePage();
    void compressedBodiesThatAreNoPage_data();
    void compressedBodiesThatAreNoPage();
    void aBombStopsAtThePageBound();

private:
    QString addressOf(bool overTls, const QString& path) const
    {
        return overTls ? loopbackUrl(QStringLiteral("https"), m_https, path)
                       : loopbackUrl(QStringLiteral("http"), m_http, path);
    }

    TestCertificates m_certificates;
    std::unique_ptr<HttpLoopbackWeb> m_web;
    std::unique_ptr<ModernFetcher> m_fetcher;
    quint16 m_http = 0;
    quint16 m_https = 0;
};

void ModernFetchCodingsTest::initTestCase()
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
    m_fetcher->keepExchanges(true);
}

void ModernFetchCodingsTest::codingsDecodeToThePage_data()
{
    QTest::addColumn<bool>("overTls");
    QTest::addColumn<HttpAnswer>("answer");

    const QByteArray body = pageOfNoise(6000);
    QTest::newRow("identity named") << false << encoded(body, "identity");
    QTest::newRow("gzip") << true << encoded(gzipped(body), "gzip");
    QTest::newRow("x-gzip") << false << encoded(gzipped(body), "x-gzip");
    QTest::newRow("gzip, two members")
        << false << encoded(gzipped(body.first(3000)) + gzipped(body.sliced(3000)), "gzip");
    QTest::newRow("deflate, zlib-wrapped") << true << encoded(deflated(body), "deflate");
    QTest::newRow("deflate, raw") << false << encoded(rawDeflated(body), "Deflate");
    HttpAnswer rawChunked = encoded(rawDeflated(body), "deflate");
    rawChunked.chunked = true;
    QTest::newRow("deflate, raw, chunked") << true << rawChunked;
    HttpAnswer empty = encoded({}, "gzip");
    QTest::newRow("gzip, no body") << false << empty;
}

// The body kept is the one the server sent, so Qt must have left it coded:
// the text is this fetch's own decoding.
void ModernFetchCodingsTest::codingsDecodeToThePage()
{
    QFETCH(bool, overTls);
    QFETCH(HttpAnswer, answer);
    const QString path = QStringLiteral("/coded/") + QString::number(qHash(QTest::currentDataTag()));
    m_web->setAnswer(path, answer);
    const FetchResult result = fetchOnce(*m_fetcher, addressOf(overTls, path));
    QCOMPARE(result.reason, QString());
    QCOMPARE(result.outcome, FetchOutcome::Page);
    const QByteArray page = answer.body.isEmpty() ? QByteArray() : pageOfNoise(6000);
    QCOMPARE(result.text, QString::fromLatin1(page));
    QVERIFY(result.exchange);
    QCOMPARE(result.exchange->body, answer.body);
    QVERIFY(!result.exchange->bodyCut);
    const QByteArray offered = m_web->requests().constLast().toLower();
    QVERIFY2(offered.contains("\r\naccept-encoding: gzip, deflate\r\n"), offered.constData());
}

void ModernFetchCodingsTest::compressedBodiesThatAreNoPage_data()
{
    QTest::addColumn<bool>("overTls");
    QTest::addColumn<HttpAnswer>("answer");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("reason"); // or several, split by "|"

    const QByteArray zipped = gzipped(pageOfNoise(6000));
    const QString ok = QStringLiteral("HTTP/1.1 200 OK");
    const QString early = QStringLiteral("the answer's compressed body ended early");
    const QString undecodable = QStringLiteral("the answer's compressed body could not be decoded");
    const qsizetype half = zipped.size() / 2;
    QTest::newRow("gzip closed in its stream")
        << false << cutAfter(encoded(zipped, "gzip"), half, false) << ok << early;
    QTest::newRow("gzip reset in its stream")
        << true << cutAfter(encoded(zipped, "gzip"), half, true) << ok << early;
    HttpAnswer chunkedCut = cutAfter(encoded(rawDeflated(pageOfNoise(6000)), "deflate"), 2 * 106, false);
    chunkedCut.chunked = true;
    QTest::newRow("raw deflate chunked, closed between chunks") << false << chunkedCut << ok << early;
    QTest::newRow("gzip closed in its header")
        << false << cutAfter(encoded(zipped, "gzip"), 4, false) << ok << early;
    // The stream came whole, the length announced did not.
    QTest::newRow("gzip whole, short of its length")
        << false << cutAfter(encoded(zipped + QByteArray(500, '\0'), "gzip"), zipped.size(), false) << ok
        << QStringLiteral("the answer ended after %1 of the %2 bytes it announced|"
                          "the connection ended before the whole answer had come")
               .arg(zipped.size())
               .arg(zipped.size() + 500);
    QByteArray broken = zipped;
    broken.replace(10, 40, QByteArray(40, '\xff'));
    QTest::newRow("corrupt gzip, 200") << true << encoded(broken, "gzip") << ok << undecodable;
    HttpAnswer missing = encoded(broken, "gzip");
    missing.status = 404;
    missing.reason = "Not Found";
    QTest::newRow("corrupt gzip, 404")
        << false << missing << QStringLiteral("HTTP/1.1 404 Not Found") << undecodable;
    QByteArray badCheck = zipped;
    badCheck[badCheck.size() - 6] = char(badCheck[badCheck.size() - 6] ^ 0x55);
    QTest::newRow("gzip with a wrong CRC") << false << encoded(badCheck, "gzip") << ok << undecodable;
    const auto unread = [](const char* coding) {
        return QStringLiteral("the answer's body is in a coding the program does not read (%1)")
            .arg(QLatin1String(coding));
    };
    QTest::newRow("br") << false << encoded("\x1b\x03\x00\xf8\xa5\x40\x02", "br") << ok << unread("br");
    QTest::newRow("zstd") << true << encoded(zipped, "zstd") << ok << unread("zstd");
}

void ModernFetchCodingsTest::compressedBodiesThatAreNoPage()
{
    QFETCH(bool, overTls);
    QFETCH(HttpAnswer, answer);
    QFETCH(QString, statusLine);
    QFETCH(QString, reason);
    const QString path = QStringLiteral("/no-page/") + QString::number(qHash(QTest::currentDataTag()));
    m_web->setAnswer(path, answer);
    const FetchResult result = fetchOnce(*m_fetcher, addressOf(overTls, path));
    QVERIFY2(reason.split(u'|').contains(result.reason), qPrintable(result.reason));
    QCOMPARE(result.outcome, FetchOutcome::Unchecked);
    QCOMPARE(result.text, QString());
    QCOMPARE(result.statusLine, statusLine);
    // The next fetch on the same server reads its own page.
    m_web->setAnswer(QStringLiteral("/after"), encoded(gzipped("after"), "gzip"));
    QCOMPARE(fetchOnce(*m_fetcher, addressOf(overTls, QStringLiteral("/after"))).text,
             QStringLiteral("after"));
}

// A gzip body of 1 MiB that decodes to 1 GiB: the page is its first 64 MiB,
// as with any body cut at the bound, and no more is decoded or held.
void ModernFetchCodingsTest::aBombStopsAtThePageBound()
{
    const QByteArray bomb = gzipBomb(qint64(1) << 30);
    QVERIFY(bomb.size() < (2 << 20));
    m_web->setAnswer(QStringLiteral("/bomb"), encoded(bomb, "gzip"));
    const qint64 before = residentMemoryMiB();
    resetPeakMemory();
    const FetchResult result = fetchOnce(*m_fetcher, addressOf(false, QStringLiteral("/bomb")));
    const qint64 peak = peakMemoryMiB();
    QCOMPARE(result.reason, QString());
    QCOMPARE(result.outcome, FetchOutcome::Page);
    QCOMPARE(result.text.size(), PageFetcher::MaxPageBytes);
    QVERIFY(result.text.startsWith(QStringLiteral("Brightkettle ")));
    QVERIFY(result.exchange && result.exchange->bodyCut);
    QVERIFY(result.exchange->body.size() <= bomb.size());
    qInfo("resident before %lld MiB, peak during the fetch %lld MiB", before, peak);
    QVERIFY2(peak - before < PeakBoundMiB, qPrintable(QString::number(peak - before)));
}

QTEST_GUILESS_MAIN(ModernFetchCodingsTest)
#include "ModernFetchCodingsTest.moc"
