/*
 * Drives a real PageFetcher against a local web server that misbehaves on request, and checks the
 * text returned, the time taken and the status texts shown. Each test row gets a new form, effects
 * recorder, server and fetcher from init(), so no state passes between rows. The recorder also
 * offers a hook, onYield, through which two tests run code in the middle of a fetch. Tests that
 * must tell a prompt end from a time-out raise T to 20 s first, so that a fast result can't come
 * from the clock.
 */
#include "FullBacklog.h"
#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "support/RecordingEffects.h"
#include "support/loopback/LoopbackWeb.h"
#include "web/PageFetcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace qv;
using qv::test::Fault;
using qv::test::LoopbackWeb;
using qv::test::RecordingEffects;

// Lets a Fault be stored in a test table column and read back by QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(qv::test::Fault)

namespace {

// 49 ASCII characters, so the half that some faults send is 24 bytes, ending in "abcdefgh". Being
// ASCII, it compares equal as Latin-1 or UTF-8.
const QByteArray page = "<html>0123456789abcdefghijklmnopqrstuvwxyz</html>";

// Uses up every free file descriptor while it lives, so no socket can be made.
class DescriptorsUsedUp
{
public:
    // Lowers the limit before filling it, so that only a few duplicates are needed even where the
    // normal limit is very high.
    DescriptorsUsedUp()
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        int highest = 0;
        for (const QString& name :
             QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
            // The highest number in use matters, not the count, because the limit applies to
            // descriptor numbers and there may be gaps.
            highest = qMax(highest, name.toInt());
        }
        rlimit tight = m_old;
        // The limit is exclusive: with 12 as the highest descriptor it becomes 20, and numbers up
        // to 19 can still be given out. Only the soft limit changes, so the destructor may raise
        // it again.
        tight.rlim_cur = rlim_t(highest) + 8;
        setrlimit(RLIMIT_NOFILE, &tight);
        // dup() hands out the lowest free number, so gaps are filled too. The loop ends when it
        // returns -1. Descriptor 0 must be open for this to work.
        for (int fd = dup(0); fd >= 0; fd = dup(0)) {
            m_fds.push_back(fd);
        }
    }
    ~DescriptorsUsedUp()
    {
        for (int fd : m_fds) {
            ::close(fd);
        }
        setrlimit(RLIMIT_NOFILE, &m_old);
    }
    // A copy would close the same descriptors a second time.
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    rlimit m_old{};
    std::vector<int> m_fds;
};

} // namespace

// Fetches that do not go well: time-outs, refusal, early close, failed name
// lookup, re-entry, and what an ended fetch leaves to the next one. T is 1 s
// so that a time-out (2 x T) ends a fetch after 2 s.
class FetchFaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void timeOutEndsStalledFetch_data();
    void timeOutEndsStalledFetch();
    void earlyCloseEndsFetch_data();
    void earlyCloseEndsFetch();
    void failedAttemptEndsWithinTimeOut_data();
    void failedAttemptEndsWithinTimeOut();
    void hangingAttemptEndsAtTimeOut();
    void attemptThatCannotStartShowsError();
    void reentryFailsAndLeavesFetchAlone();
    void oldConnectionNeverReachesNextFetch();
    void failureDuringWaitEndsFetch();

private:
    qint64 timedFetch(const QString& address, QString& text);

    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<RecordingEffects> m_effects;
    std::unique_ptr<LoopbackWeb> m_web;
    std::unique_ptr<PageFetcher> m_fetcher;
};

// If the server does not start, QVERIFY returns early and Qt Test skips the test function, so the
// missing fetcher is never used.
void FetchFaultsTest::init()
{
    m_form = std::make_unique<MainForm>();
    m_form->timeOutAdjustSlider.setValue(1);
    m_effects = std::make_unique<RecordingEffects>();
    m_web = std::make_unique<LoopbackWeb>();
    QVERIFY(m_web->start());
    m_web->setPage(QStringLiteral("/p"), page);
    m_fetcher = std::make_unique<PageFetcher>(*m_form, *m_effects);
}

// Goes in the reverse order of init(): the fetcher was given references to the form and the
// effects, so it is destroyed before them.
void FetchFaultsTest::cleanup()
{
    m_fetcher.reset();
    m_web.reset();
    m_effects.reset();
    m_form.reset();
}

// Returns the milliseconds spent and hands the page back through text. If FetchPage throws, text
// keeps its old value.
qint64 FetchFaultsTest::timedFetch(const QString& address, QString& text)
{
    QElapsedTimer clock;
    clock.start();
    text = m_fetcher->FetchPage(address);
    return clock.elapsed();
}

void FetchFaultsTest::timeOutEndsStalledFetch_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("received");

    QTest::newRow("no answer") << Fault::Stall << QByteArray();
    QTest::newRow("part, then stall") << Fault::PartialThenStall << page.left(page.size() / 2);
    // Even a whole page runs into the time-out, since it is the server's close that tells the
    // fetcher the page is complete.
    QTest::newRow("all, never closed") << Fault::NeverClose << page;
}

void FetchFaultsTest::timeOutEndsStalledFetch()
{
    QFETCH(Fault, fault);
    QFETCH(QByteArray, received);
    m_web->setFault(QStringLiteral("/p"), fault);

    QString text;
    const qint64 elapsed = timedFetch(m_web->url(QStringLiteral("/p")), text);

    QCOMPARE(text, QString::fromLatin1(received));
    // The lower bound proves that the fetch really waited for 2 x T; the upper one leaves 500 ms
    // for a slow machine.
    QVERIFY2(elapsed >= 2000 && elapsed < 2500, qPrintable(QString::number(elapsed)));
    // What arrived is still returned, so the missing status is what sets a time-out apart from a
    // normal end.
    QVERIFY(!m_effects->statusTexts.contains(QStringLiteral("Completed...")));
    QCOMPARE(m_effects->statusTexts.mid(0, 3),
             (QStringList{"Connecting...", "Connected...", "Requesting Data..."}));
    QCOMPARE(m_effects->statusTexts.contains(QStringLiteral("Receiving Data...")), !received.isEmpty());
    // The wait sleeps between events: a spinning wait would yield millions of times.
    QVERIFY2(m_effects->yields < 50, qPrintable(QString::number(m_effects->yields)));
}

void FetchFaultsTest::earlyCloseEndsFetch_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("received");

    QTest::newRow("closed at once") << Fault::CloseAtOnce << QByteArray();
    QTest::newRow("closed after a part") << Fault::PartialThenClose << page.left(page.size() / 2);
}

void FetchFaultsTest::earlyCloseEndsFetch()
{
    QFETCH(Fault, fault);
    QFETCH(QByteArray, received);
    // A time-out would now come after 40 s, so ending within one second shows that the close
    // itself was noticed.
    m_form->timeOutAdjustSlider.setValue(20);
    m_web->setFault(QStringLiteral("/p"), fault);

    QString text;
    const qint64 elapsed = timedFetch(m_web->url(QStringLiteral("/p")), text);

    QCOMPARE(text, QString::fromLatin1(received));
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    // A close counts as a normal end even when nothing or only half of the page came.
    QCOMPARE(m_effects->statusTexts.last(), QStringLiteral("Completed..."));
}

void FetchFaultsTest::failedAttemptEndsWithinTimeOut_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("refused") << LoopbackWeb::refusingUrl(QStringLiteral("/p"));
    // Names under "invalid" are reserved and never resolve, so the lookup fails on any network
    // that follows the standard.
    QTest::newRow("unknown host") << QStringLiteral("http://no-such-host.invalid/p");
    QTest::newRow("unknown host with port") << QStringLiteral("http://no-such-host.invalid:8080/p");
    // There is no double slash, so the host part is empty and there is nothing to connect to.
    QTest::newRow("no host") << QStringLiteral("no-such-host/p");
}

void FetchFaultsTest::failedAttemptEndsWithinTimeOut()
{
    QFETCH(QString, address);

    QString text;
    const qint64 elapsed = timedFetch(address, text);

    QCOMPARE(text, QString());
    QVERIFY2(elapsed < 1500, qPrintable(QString::number(elapsed)));
    // Nothing is shown: no message box, and the status stays as it was.
    QCOMPARE(m_effects->lines, (QStringList{"status:Connecting...", "repaint:StatusBar"}));
}

void FetchFaultsTest::hangingAttemptEndsAtTimeOut()
{
    // Neither accepted nor refused: only the socket's time-out T ends it.
    qv::test::FullBacklog backlog;
    // Port 0 means that the full queue could not be set up, and the timing below would then prove
    // nothing.
    QVERIFY(backlog.port() != 0);

    QString text;
    const qint64 elapsed = timedFetch(QStringLiteral("http://127.0.0.1:%1/p").arg(backlog.port()), text);

    QCOMPARE(text, QString());
    // Connecting is limited to T, not 2 x T. At least 1000 ms must pass, or the attempt was
    // refused and did not hang.
    QVERIFY2(elapsed >= 1000 && elapsed < 1500, qPrintable(QString::number(elapsed)));
    QCOMPARE(m_effects->lines, (QStringList{"status:Connecting...", "repaint:StatusBar"}));
}

void FetchFaultsTest::attemptThatCannotStartShowsError()
{
    m_form->timeOutAdjustSlider.setValue(20);
    QString text;
    qint64 elapsed = 0;
    {
        // Lives only in this block, so descriptors are available again before the checks and the
        // second fetch. The server was started earlier, in init(), and already has its socket.
        DescriptorsUsedUp noDescriptors;
        elapsed = timedFetch(m_web->url(QStringLiteral("/p")), text);
    }
    QCOMPARE(text, QString());
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    const QStringList messages = m_effects->textsAfter(QStringLiteral("message:"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("Quorvane:Error connecting to host\r5:")),
             qPrintable(messages.first()));
    // Some error text must follow the colon, but its wording is left open.
    QVERIFY(messages.first().size() > QStringLiteral("Quorvane:Error connecting to host\r5:").size());

    // Descriptors back: the same fetcher fetches again.
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/p"))), QString::fromLatin1(page));
}

void FetchFaultsTest::reentryFailsAndLeavesFetchAlone()
{
    m_web->setFault(QStringLiteral("/p"), Fault::PartialThenStall);
    m_web->setPage(QStringLiteral("/other"), "other page");
    std::optional<FailureKind> failure;
    m_effects->onYield = [&] {
        // Waits until the outer fetch has connected and is sending its request, then tries once;
        // later yields find failure set and return.
        if (failure || !m_effects->statusTexts.contains(QStringLiteral("Requesting Data..."))) {
            return;
        }
        try {
            m_fetcher->FetchPage(m_web->url(QStringLiteral("/other")));
            failure = FailureKind::Network; // anything but Busy fails the test
        } catch (const StepFailure& e) {
            failure = e.kind();
        }
    };

    const QString text = m_fetcher->FetchPage(m_web->url(QStringLiteral("/p")));

    // Also proves that the hook ran, and guards the dereference below.
    QVERIFY(failure.has_value());
    QCOMPARE(int(*failure), int(FailureKind::Busy));
    QCOMPARE(text, QString::fromLatin1(page.left(page.size() / 2)));
    // The refused call must leave no trace: its path never reaches the server, and "Connecting..."
    // appears only for the outer fetch.
    QCOMPARE(m_web->requestedPaths(), QStringList{"/p"});
    QCOMPARE(m_effects->statusTexts.count(QStringLiteral("Connecting...")), 1);

    // The hook refers to local variables of this function, so it is removed before they go out of
    // scope.
    m_effects->onYield = nullptr;
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/other"))), QStringLiteral("other page"));
}

void FetchFaultsTest::oldConnectionNeverReachesNextFetch()
{
    // The first page is still dripping when its fetch times out.
    m_web->setPage(QStringLiteral("/long"), QByteArray(1 << 20, 'L'));
    m_web->setFault(QStringLiteral("/long"), Fault::Drip);
    // 512 bytes every 2 ms need 2048 steps for 1 MiB, about 4 s at least, so the time-out after 2
    // s falls in the middle of the page.
    m_web->setDripPace(512, 2);
    const QString first = m_fetcher->FetchPage(m_web->url(QStringLiteral("/long")));
    QVERIFY(!first.isEmpty());
    QVERIFY(first.size() < (1 << 20));
    m_effects->statusTexts.clear();

    const QString second = m_fetcher->FetchPage(m_web->url(QStringLiteral("/p")));

    // The long page consists of "L", which the second page does not contain, so even one stray
    // byte would show.
    QCOMPARE(second, QString::fromLatin1(page));
    QCOMPARE(m_effects->statusTexts, (QStringList{"Connecting...", "Connected...", "Requesting Data...",
                                                  "Receiving Data...", "Completed..."}));
}

void FetchFaultsTest::failureDuringWaitEndsFetch()
{
    // A window event handler that fails during the wait takes the fetch with
    // it; the fetcher is free again and the old connection is gone.
    m_web->setFault(QStringLiteral("/p"), Fault::PartialThenStall);
    m_effects->onYield = [&] {
        if (m_effects->statusTexts.contains(QStringLiteral("Receiving Data..."))) {
            // Fails only once; the second fetch must run without interference.
            m_effects->onYield = nullptr;
            throw StepFailure(FailureKind::OutOfRange, QStringLiteral("a handler failed"));
        }
    };
    // The failure has to come out of FetchPage to its caller, not be swallowed or turned into an
    // empty page.
    QVERIFY_THROWS_EXCEPTION(StepFailure, m_fetcher->FetchPage(m_web->url(QStringLiteral("/p"))));

    // Otherwise the second fetch would stall as well and return half the page after 2 s.
    m_web->clearFault(QStringLiteral("/p"));
    m_effects->statusTexts.clear();
    QString text;
    // A fetcher still marked as busy would throw here instead of returning the page.
    const qint64 elapsed = timedFetch(m_web->url(QStringLiteral("/p")), text);
    QCOMPARE(text, QString::fromLatin1(page));
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    QCOMPARE(m_effects->statusTexts.first(), QStringLiteral("Connecting..."));
}

QTEST_GUILESS_MAIN(FetchFaultsTest)
#include "FetchFaultsTest.moc"
