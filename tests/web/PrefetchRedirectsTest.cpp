/*
 * Fetches redirecting addresses through Prefetch, ModernPageSource and ModernFetcher, and judges
 * the result mainly by the requests the loopback servers recorded. The first test runs the same
 * candidates with one connection and with eight and requires equal counts for each path. The
 * second sends candidates from six servers on to one slow server and checks how many requests that
 * server had open at once. In both, the source is built from the form, effects and fetcher and the
 * Prefetch from the source, so they are declared in that order and destroyed in reverse.
 */
#include "core/MainForm.h"
#include "support/RecordingEffects.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/TestCertificates.h"
#include "web/ModernFetcher.h"
#include "web/ModernPageSource.h"
#include "web/Prefetch.h"

#include <QHash>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int Candidates = 24;

// The path a request head asks for: "GET /x HTTP/1.1" gives "/x".
QByteArray pathOf(const QByteArray& head)
{
    // value(1) gives an empty path for a head without a space, where indexing would go out of
    // range.
    return head.split(' ').value(1);
}

} // namespace

// Candidates that answer with redirects, fetched ahead with many
// connections: the server sees the requests it sees with one, every hop
// once.
class PrefetchRedirectsTest : public QObject
{
    Q_OBJECT

private:
    TestCertificates m_certificates;
    HttpLoopbackWeb m_web;
    quint16 m_http = 0;
    quint16 m_https = 0;

    // Even pages take the redirect chain and odd ones the tls path: page 4 is /chain/p4, page 3 is
    // /tls/p3.
    QStringList candidates() const
    {
        QStringList addresses;
        for (int page = 0; page < Candidates; ++page) {
            addresses << loopbackUrl(QStringLiteral("http"), m_http,
                                     QStringLiteral("/%1/p%2").arg(page % 2 ? "tls" : "chain").arg(page));
        }
        return addresses;
    }

    // Every candidate's page through Prefetch; the requests per path.
    QHash<QByteArray, int> fetchAll(int connections)
    {
        // The web keeps the requests of earlier calls, so only those recorded from here on are
        // counted.
        const qsizetype before = m_web.requests().size();
        MainForm form;
        form.timeOutAdjustSlider.setValue(10);
        RecordingEffects effects;
        ModernFetchSettings settings;
        settings.extraCaFile = m_certificates.caFile();
        ModernFetcher fetcher(settings);
        ModernPageSource source(form, effects, fetcher);
        {
            // The inner block ends the Prefetch before the requests are counted.
            Prefetch prefetch(source, effects, connections);
            prefetch.expectPages(candidates());
            for (const QString& address : candidates()) {
                const QString text = prefetch.FetchPage(address);
                // A page without the expected word is only logged, with its reason; the callers
                // compare request counts.
                if (!text.contains(QStringLiteral("acme"))) {
                    qWarning("%s gave %s", qPrintable(address), qPrintable(prefetch.uncheckedReason()));
                }
            }
        }
        QHash<QByteArray, int> perPath;
        for (const QByteArray& head : m_web.requests().mid(before)) {
            // A path not yet in the hash starts at 0, so its first request makes it 1.
            ++perPath[pathOf(head)];
        }
        return perPath;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error()));
        m_http = m_web.listenPlain();
        m_https = m_web.listenTls(m_certificates.valid().certificate, m_certificates.valid().key);
        QVERIFY(m_http && m_https);
        for (int page = 0; page < Candidates; ++page) {
            const QByteArray n = QByteArray::number(page);
            // To https on the same host, as a site that moved does.
            m_web.setRedirect("/tls/p" + n,
                              loopbackUrl(QStringLiteral("https"), m_https, "/tls/p" + n).toUtf8(), 301);
            m_web.setPage("/tls/p" + n, "<html>acme over tls</html>");
            // 302, then 307, then the page.
            m_web.setRedirect("/chain/p" + n, "/chain/q" + n, 302);
            m_web.setRedirect("/chain/q" + n, "/chain/r" + n, 307);
            m_web.setPage("/chain/r" + n, "<html>acme at the end</html>");
        }
    }

    void everyHopOnceWithManyConnections()
    {
        const QHash<QByteArray, int> one = fetchAll(1);
        // Half of the 24 candidates ask for three distinct paths each (p, q and r), the others for
        // one: 12 x 3 + 12 x 1 = 48.
        QCOMPARE(one.size(), Candidates * 2);
        for (auto at = one.cbegin(); at != one.cend(); ++at) {
            QVERIFY2(at.value() == 1, at.key().constData());
        }
        // The run with one connection was checked above, so it can serve as the measure. Comparing
        // the hashes covers paths and counts, so a path skipped or asked for twice fails.
        const QHash<QByteArray, int> many = fetchAll(8);
        QCOMPARE(many, one);
    }

    // Candidates on six servers that all redirect to one slow server: it
    // never has more than two requests open at once.
    void hopsKeepTheLimitOfTheServerTheyLeadTo()
    {
        HttpLoopbackWeb origins;
        QList<quint16> ports;
        for (int server = 0; server < 6; ++server) {
            ports << origins.listenPlain();
            QVERIFY(ports.last());
        }
        HttpLoopbackWeb target;
        const quint16 targetPort = target.listenPlain();
        QVERIFY(targetPort);
        // The 150 ms keep each request open long enough for others to overlap with it; with
        // instant answers the peak would stay low even without a limit.
        target.pacing.setAnswerDelay([](const QByteArray&) { return 150; });
        QStringList addresses;
        for (int page = 0; page < 12; ++page) {
            const QByteArray path = "/r" + QByteArray::number(page);
            origins.setRedirect(
                QString::fromLatin1(path),
                loopbackUrl(QStringLiteral("http"), targetPort, QString::fromLatin1(path)).toUtf8());
            target.setPage(QString::fromLatin1(path), "<html>acme</html>");
            // Each of the six servers gets two candidates, for example pages 0 and 6, so a limit
            // of two per server holds none of the first requests back. They can crowd only where
            // the redirects lead.
            addresses << loopbackUrl(QStringLiteral("http"), ports.at(page % 6), QString::fromLatin1(path));
        }
        MainForm form;
        form.timeOutAdjustSlider.setValue(10);
        RecordingEffects effects;
        // Default settings will do: all addresses here are plain http, so no CA file is needed.
        ModernFetcher fetcher;
        ModernPageSource source(form, effects, fetcher);
        Prefetch prefetch(source, effects, 8);
        prefetch.expectPages(addresses);
        for (const QString& address : addresses) {
            QCOMPARE(prefetch.FetchPage(address), QStringLiteral("<html>acme</html>"));
        }
        // One request for each candidate: waiting for room at the target neither loses a redirect
        // nor repeats it.
        QCOMPARE(target.requests().size(), 12);
        QVERIFY2(target.pacing.peakAnswering() <= 2, qPrintable(QString::number(target.pacing.peakAnswering())));
    }
};

QTEST_GUILESS_MAIN(PrefetchRedirectsTest)
#include "PrefetchRedirectsTest.moc"
