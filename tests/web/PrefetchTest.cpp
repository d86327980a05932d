#include "web/Prefetch.h"

#include "support/RecordingEffects.h"

#include <QHash>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int Pages = 10;
constexpr int PageChars = 100;
constexpr qsizetype PageBytes = PageChars * qsizetype(sizeof(QChar));

QString address(int page)
{
    return QStringLiteral("http://127.0.0.%1/p%2.html").arg(page + 1).arg(page);
}

QString textOf(const QString& address)
{
    QString text = QStringLiteral("page at ") + address;
    text.resize(PageChars, QLatin1Char('.'));
    return text;
}

// Fetches that answer only when told (from the event loop, as a real fetch
// does), the last one started first, so the pages ahead arrive before the
// one waited for. Each open fetch holds `flightBytes` of its body.
class HeldBackFetch : public AsyncPageFetch
{
public:
    void start(const QString& address, Completion completion) override
    {
        if (beforeStart) {
            beforeStart(address);
        }
        ++starts[address];
        startOrder << address;
        m_pending.append({address, std::move(completion)});
        peakOpen = std::max(peakOpen, int(m_pending.size()));
    }
    void cancelAll() override
    {
        const auto pending = std::exchange(m_pending, {});
        for (const auto& [address, completion] : pending) {
            FetchedPage page;
            page.uncheckedReason = stoppedReason();
            completion(page);
        }
    }
    qsizetype bytesInFlight() const override { return m_pending.size() * flightBytes; }
    void setBodyRoom(BodyRoom room) override { bodyRoom = std::move(room); }
    void setHopGate(HopGate gate) override { hopGate = std::move(gate); }
    // Answers the fetch started last; false when none is open.
    bool answerNewest()
    {
        if (m_pending.isEmpty()) {
            return false;
        }
        const auto [address, completion] = m_pending.takeLast();
        FetchedPage page;
        page.text = textOf(address);
        completion(page);
        return true;
    }

    QHash<QString, int> starts;
    QStringList startOrder;
    int peakOpen = 0;
    qsizetype flightBytes = 0;
    std::function<void(const QString& address)> beforeStart;
    BodyRoom bodyRoom;
    HopGate hopGate;

private:
    QList<std::pair<QString, Completion>> m_pending;
};

QStringList listOf(int first, int count)
{
    QStringList addresses;
    for (int page = first; page < first + count; ++page) {
        addresses << address(page);
    }
    return addresses;
}

} // namespace

class PrefetchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memoryBound_data()
    {
        QTest::addColumn<qsizetype>("bound");
        QTest::addColumn<qsizetype>("flightBytes"); // what each open fetch holds of its body
        QTest::addColumn<int>("peakOpen");
        QTest::newRow("the default bound") << Prefetch::DefaultHeldBytes << qsizetype(PageChars) << 4;
        QTest::newRow("room for two pages") << qsizetype(2 * PageBytes + 1) << qsizetype(0) << 4;
        QTest::newRow("below one page") << qsizetype(PageBytes / 2) << qsizetype(PageChars) << 1;
        // The page asked for is in flight and, decoded, takes more than the
        // bound: nothing may start beside it.
        QTest::newRow("a body in flight fills the bound")
            << qsizetype(3 * PageBytes) << qsizetype(PageBytes) << 1;
        QTest::newRow("a body in flight at the edge")
            << qsizetype(Prefetch::DecodingFactor * PageBytes + 1) << qsizetype(PageBytes) << 2;
    }

    // A fetch ahead starts only while the pages held and the bodies in
    // flight (as decoded) are below the bound; every page of each list is
    // fetched once, in list order, and comes out as it arrived.
    void memoryBound()
    {
        QFETCH(qsizetype, bound);
        QFETCH(qsizetype, flightBytes);
        QFETCH(int, peakOpen);
        RecordingEffects effects;
        HeldBackFetch fetch;
        fetch.flightBytes = flightBytes;
        Prefetch prefetch(fetch, effects, 4, bound);
        QString askedFor;
        QStringList overTheBound;
        fetch.beforeStart = [&](const QString& address) {
            const qsizetype counted = prefetch.heldBytes() + Prefetch::DecodingFactor * fetch.bytesInFlight();
            if (address != askedFor && counted >= bound) {
                overTheBound << address;
            }
        };
        effects.onYield = [&] { QTimer::singleShot(0, [&] { fetch.answerNewest(); }); };

        for (const QStringList& pass : {listOf(0, Pages), listOf(Pages, Pages / 2)}) {
            fetch.startOrder.clear();
            askedFor = pass.first();
            prefetch.expectPages(pass);
            for (const QString& page : pass) {
                askedFor = page;
                QCOMPARE(prefetch.FetchPage(page), textOf(page));
                QCOMPARE(prefetch.uncheckedReason(), QString());
            }
            QCOMPARE(fetch.startOrder, pass);
            QCOMPARE(prefetch.openFetches(), 0);
            QCOMPARE(prefetch.heldBytes(), qsizetype(0));
        }
        QVERIFY2(overTheBound.isEmpty(), qPrintable(overTheBound.join(u' ')));
        for (const QString& page : listOf(0, Pages + Pages / 2)) {
            QCOMPARE(fetch.starts.value(page), 1);
        }
        QCOMPARE(fetch.peakOpen, peakOpen);
    }

    // A fetch ahead may keep more of its body only while the pages held and
    // the bodies in flight, decoded, stay within the bound; the page asked
    // for always may.
    void roomForBodiesKeepsTheBound()
    {
        RecordingEffects effects;
        HeldBackFetch fetch;
        fetch.flightBytes = 100;
        {
            Prefetch prefetch(fetch, effects, 1, 1000);
            prefetch.expectPages(listOf(0, 3));
            QVERIFY(fetch.bodyRoom);
            QCOMPARE(fetch.bytesInFlight(), qsizetype(100)); // the page asked for is open
            QVERIFY(fetch.bodyRoom(address(0), qsizetype(1) << 30));
            QVERIFY(fetch.bodyRoom(address(1), 233));  // 3 x (100 + 233) = 999
            QVERIFY(!fetch.bodyRoom(address(1), 234)); // 3 x (100 + 234) = 1002
            QVERIFY(!fetch.bodyRoom(QStringLiteral("http://elsewhere/"), 1000));
            prefetch.expectPages({});
        }
        QVERIFY(!fetch.bodyRoom);
    }

    // A redirect may go only to a server with fewer than two fetches open,
    // and counts there from then on.
    void aHopWaitsForRoomAtTheServerItLeadsTo()
    {
        RecordingEffects effects;
        HeldBackFetch fetch;
        Prefetch prefetch(fetch, effects, 8);
        prefetch.expectPages({"http://a/1", "http://a/2", "http://b/1", "http://b/2"});
        QCOMPARE(fetch.startOrder.size(), 4);
        QVERIFY(fetch.hopGate);
        QVERIFY(fetch.hopGate("http://b/2", "http://B:80/elsewhere")); // the same server
        QVERIFY(!fetch.hopGate("http://b/2", "http://a/moved"));       // a has two open
        QVERIFY(fetch.hopGate("http://b/1", "http://c/moved"));
        QVERIFY(fetch.hopGate("http://b/2", "http://u@C/moved"));
        QVERIFY(!fetch.hopGate("http://a/1", "http://c/again")); // c has two now
        QVERIFY(fetch.hopGate("http://a/1", "http://b/back"));   // b has none left
        prefetch.expectPages({});
    }

    // Spellings of one server share its two connections: letter case, a
    // user part and the default port written out.
    void twoAtOnceToOneServerHoweverSpelt()
    {
        RecordingEffects effects;
        HeldBackFetch fetch;
        Prefetch prefetch(fetch, effects, 8);
        const QStringList spellings{"http://localhost/a",    "http://LOCALHOST/b",    "http://u@localhost/c",
                                    "http://localhost:80/d", "http://LocalHost:80/e", "https://localhost/f"};
        prefetch.expectPages(spellings);
        QCOMPARE(fetch.startOrder,
                 (QStringList{"http://localhost/a", "http://LOCALHOST/b", "https://localhost/f"}));
        prefetch.expectPages({});
    }
};

QTEST_GUILESS_MAIN(PrefetchTest)
#include "PrefetchTest.moc"
