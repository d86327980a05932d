/*
 * Fetches a large page from a loopback server while the body-room callback refuses, checks that
 * nothing is kept and nothing ends, then grants room and expects the page complete. Test and
 * fetcher share the event loop, so the callback's plain local variables need no locking.
 */
#include "support/httpweb/HttpLoopbackWeb.h"
#include "web/ModernFetcher.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// A modern fetch refused room for its body keeps no more of it: the server
// waits behind the reply's bounded buffer, the time-out stands still, and
// once resumed the page arrives whole.
class HeldBodiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aHeldBodyWaitsAndArrivesWhole_data()
    {
        QTest::addColumn<int>("timeOutMs");
        QTest::addColumn<int>("heldMs");
        QTest::newRow("held briefly") << 20000 << 300;
        // Held for 1500 ms against a time-out of 600, so a clock that kept running would end the
        // fetch before the check.
        QTest::newRow("held past the time-out") << 600 << 1500;
    }
    void aHeldBodyWaitsAndArrivesWhole()
    {
        QFETCH(int, timeOutMs);
        QFETCH(int, heldMs);
        constexpr qsizetype pageBytes = qsizetype(16) << 20;
        HttpLoopbackWeb web;
        const quint16 port = web.listenPlain();
        QVERIFY(port);
        web.setPage(QStringLiteral("/big.html"), "<html>" + QByteArray(pageBytes, 'x') + "</html>");

        ModernFetcher fetcher(ModernFetchSettings{{}, {}, timeOutMs});
        bool room = false;
        int refusals = 0;
        fetcher.setBodyRoom([&](const QString&, qsizetype) {
            refusals += room ? 0 : 1;
            return room;
        });
        FetchResult result;
        bool ended = false;
        fetcher.start(loopbackUrl(QStringLiteral("http"), port, QStringLiteral("/big.html")),
                      [&](const FetchResult& r) {
                          result = r;
                          ended = true;
                      });
        QTest::qWait(heldMs);
        QVERIFY(!ended);
        // Proves the hold came from a refusal, not from a body that had yet to arrive.
        QVERIFY(refusals > 0);
        QCOMPARE(fetcher.bytesInFlight(), qsizetype(0));
        // Room is granted before resuming, so a callback made from within resumeHeld() already
        // gets a yes.
        room = true;
        fetcher.resumeHeld();
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 20000));
        QCOMPARE(result.outcome, FetchOutcome::Page);
        // The 13 are the tags around the filler: 6 for the opening one, 7 for the closing.
        QCOMPARE(result.text.size(), pageBytes + 13);
    }
};

QTEST_GUILESS_MAIN(HeldBodiesTest)
#include "HeldBodiesTest.moc"
