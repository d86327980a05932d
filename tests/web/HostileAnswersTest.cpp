#include "HeaderFlood.h"
#include "support/PeakMemory.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "web/ModernFetcher.h"

#include <QElapsedTimer>
#include <QTest>

using namespace qv;
using namespace qv::test;

Q_DECLARE_METATYPE(qv::FetchOutcome)

namespace {

struct Ending
{
    FetchResult result;
    bool ended = false;
    qint64 afterMs = -1; // from the start of the test's clock
};

ModernFetcher::Completion recordInto(Ending& ending, const QElapsedTimer& clock)
{
    return [&ending, &clock](const FetchResult& result) {
        ending.result = result;
        ending.ended = true;
        ending.afterMs = clock.elapsed();
    };
}

} // namespace

// The modern fetch against answers a hostile site gives: one of them must
// not hold up the fetches of other sites, nor pass for a page.
class HostileAnswersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A status line and then one header line that never ends, faster than
    // Qt reads a header (a byte at a time): that fetch ends unchecked at its
    // time-out, and a fetch from another server started meanwhile arrives
    // at once.
    void anEndlessHeaderHoldsUpNoOtherServer()
    {
        HeaderFlood flood;
        QVERIFY(flood.port());
        HttpLoopbackWeb web;
        const quint16 port = web.listenPlain();
        QVERIFY(port);
        web.setPage(QStringLiteral("/ok.html"), "<html>acme</html>");

        constexpr int timeOutMs = 3000;
        ModernFetcher fetcher(ModernFetchSettings{{}, {}, timeOutMs});
        QElapsedTimer clock;
        clock.start();
        Ending flooded;
        fetcher.start(QStringLiteral("http://127.0.0.1:%1/page.html").arg(flood.port()),
                      recordInto(flooded, clock));
        QVERIFY(QTest::qWaitFor([&] { return flood.bytesSent() > (1 << 20); }, 10000));
        Ending other;
        const qint64 otherStarted = clock.elapsed();
        fetcher.start(loopbackUrl(QStringLiteral("http"), port, QStringLiteral("/ok.html")),
                      recordInto(other, clock));
        QVERIFY(QTest::qWaitFor([&] { return other.ended && flooded.ended; }, 3 * timeOutMs));

        QCOMPARE(other.result.outcome, FetchOutcome::Page);
        QCOMPARE(other.result.text, QStringLiteral("<html>acme</html>"));
        QVERIFY2(other.afterMs - otherStarted < 1000,
                 qPrintable(QString::number(other.afterMs - otherStarted)));
        QCOMPARE(flooded.result.outcome, FetchOutcome::Unchecked);
        QVERIFY(!flooded.result.reason.isEmpty());
        QVERIFY2(flooded.afterMs < timeOutMs + 1000, qPrintable(QString::number(flooded.afterMs)));
    }

    // A header that ends, but with a line or in all longer than a page's
    // header may be, is no page (with its reason where Qt gets that far).
    void aHeaderPastItsBoundIsNoPage_data()
    {
        QTest::addColumn<QList<int>>("lineBytes");
        QTest::addColumn<FetchOutcome>("outcome");
        QTest::addColumn<QString>("reason");

        QTest::newRow("an ordinary header") << QList<int>{2000, 8000} << FetchOutcome::Page << QString();
        QTest::newRow("a line just under 64 KiB") << QList<int>{60000} << FetchOutcome::Page << QString();
        QTest::newRow("a line over 64 KiB")
            << QList<int>{70000} << FetchOutcome::Unchecked
            << QStringLiteral("a header line of the answer is longer than 64 KiB");
        QTest::newRow("lines over 256 KiB in all")
            << QList<int>{60000, 60000, 60000, 60000, 60000} << FetchOutcome::Unchecked
            << QString(); // Qt's own parser gives up on it and the fetch ends at its time-out
    }
    void aHeaderPastItsBoundIsNoPage()
    {
        QFETCH(QList<int>, lineBytes);
        QFETCH(FetchOutcome, outcome);
        QFETCH(QString, reason);
        HttpLoopbackWeb web;
        const quint16 port = web.listenPlain();
        QVERIFY(port);
        HttpAnswer answer;
        answer.headers.append({QByteArray("Content-Type"), QByteArray("text/html")});
        for (qsizetype line = 0; line < lineBytes.size(); ++line) {
            answer.headers.append(
                {"X-Long-" + QByteArray::number(line), QByteArray(lineBytes.at(line), 'a')});
        }
        answer.body = "<html>acme</html>";
        web.setAnswer(QStringLiteral("/long.html"), answer);

        ModernFetcher fetcher(ModernFetchSettings{{}, {}, 3000});
        QElapsedTimer clock;
        clock.start();
        Ending ending;
        fetcher.start(loopbackUrl(QStringLiteral("http"), port, QStringLiteral("/long.html")),
                      recordInto(ending, clock));
        QVERIFY(QTest::qWaitFor([&] { return ending.ended; }, 20000));
        QCOMPARE(ending.result.outcome, outcome);
        if (outcome == FetchOutcome::Page || !reason.isEmpty()) {
            QCOMPARE(ending.result.reason, reason);
        }
    }
};

QTEST_GUILESS_MAIN(HostileAnswersTest)
#include "HostileAnswersTest.moc"
