#include "web/Prefetch.h"

#include "support/RecordingEffects.h"

#include <QHash>
#include <QTest>
#include <QTimer>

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
// one waited for.
class HeldBackFetch : public AsyncPageFetch
{
public:
    void start(const QString& address, Completion completion) override
    {
        ++starts[address];
        m_pending.append({address, std::move(completion)});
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

private:
    QList<std::pair<QString, Completion>> m_pending;
};

} // namespace

class PrefetchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memoryBound_data()
    {
        QTest::addColumn<qsizetype>("bound");
        QTest::addColumn<bool>("someFetchedTwice");
        QTest::newRow("the default bound") << Prefetch::DefaultHeldBytes << false;
        QTest::newRow("two and a half pages") << qsizetype(5 * PageBytes / 2) << true;
        QTest::newRow("below one page") << qsizetype(PageBytes / 2) << true;
    }

    // The pages held ahead never pass the bound (but for the one asked for);
    // a page that would pass it is let go and fetched again in its turn, and
    // every page still comes out in list order as it arrived.
    void memoryBound()
    {
        QFETCH(qsizetype, bound);
        QFETCH(bool, someFetchedTwice);
        RecordingEffects effects;
        HeldBackFetch fetch;
        Prefetch prefetch(fetch, effects, 4, bound);
        qsizetype peakHeld = 0;
        effects.onYield = [&] {
            QTimer::singleShot(0, [&] {
                fetch.answerNewest();
                peakHeld = std::max(peakHeld, prefetch.heldBytes());
            });
        };
        QStringList addresses;
        for (int page = 0; page < Pages; ++page) {
            addresses << address(page);
        }
        prefetch.expectPages(addresses);

        for (const QString& page : addresses) {
            QCOMPARE(prefetch.FetchPage(page), textOf(page));
            QCOMPARE(prefetch.uncheckedReason(), QString());
            peakHeld = std::max(peakHeld, prefetch.heldBytes());
        }
        QVERIFY2(peakHeld <= bound + PageBytes, qPrintable(QString::number(peakHeld)));
        int fetchedTwice = 0;
        for (const QString& page : addresses) {
            QVERIFY(fetch.starts.value(page) >= 1);
            fetchedTwice += fetch.starts.value(page) > 1 ? 1 : 0;
        }
        QCOMPARE(fetchedTwice > 0, someFetchedTwice);
        QCOMPARE(prefetch.openFetches(), 0);
        QCOMPARE(prefetch.heldBytes(), qsizetype(0));
    }
};

QTEST_GUILESS_MAIN(PrefetchTest)
#include "PrefetchTest.moc"
