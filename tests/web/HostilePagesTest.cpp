#include "core/MainForm.h"
#include "support/PeakMemory.h"
#include "support/RecordingEffects.h"
#include "support/loopback/LoopbackWeb.h"
#include "web/PageFetcher.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>

using namespace qv;
using namespace qv::test;

Q_DECLARE_METATYPE(qv::test::Fault)

namespace {

constexpr qint64 MiB = qint64(1) << 20;
constexpr qint64 Kept = PageFetcher::MaxPageBytes;

// What a fetch may cost beyond what was resident before it: the kept bytes,
// their text (two bytes a character), the socket's buffers and a copy in passing.
// Under AddressSanitizer freed memory waits in a quarantine (256 MiB at
// most) before it is reused, and the shadow adds an eighth.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 PeakBoundMiB = 4 * Kept / MiB + 64 + 256 + 4 * Kept / MiB / 8;
#else
constexpr qint64 PeakBoundMiB = 4 * Kept / MiB + 64;
#endif

QByteArray linkPage(int links)
{
    QByteArray page;
    page.reserve(qsizetype(links) * 32);
    for (int i = 0; i < links; ++i) {
        page += "<a href=\"http://h/p" + QByteArray::number(i) + ".html\">x</a>";
    }
    return page;
}

} // namespace

// Pages that no honest server sends: each fetch ends within 2 x T plus a
// margin (T = 1 s), keeps at most PageFetcher::MaxPageBytes, and stays under
// a stated bound of memory. The server runs on a thread of its own, so it
// keeps sending while the fetcher decodes.
class HostilePagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pageIsBoundedAndFetchEndsInTime_data();
    void pageIsBoundedAndFetchEndsInTime();
    void longAddressGoesOutWhole();

private:
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<RecordingEffects> m_effects;
    std::unique_ptr<LoopbackWeb> m_web;
    std::unique_ptr<PageFetcher> m_fetcher;
};

void HostilePagesTest::init()
{
    m_form = std::make_unique<MainForm>();
    m_form->timeOutAdjustSlider.setValue(1);
    m_effects = std::make_unique<RecordingEffects>();
    m_web = std::make_unique<LoopbackWeb>();
    QVERIFY(m_web->startInThread());
    m_fetcher = std::make_unique<PageFetcher>(*m_form, *m_effects);
}

void HostilePagesTest::cleanup()
{
    m_fetcher.reset();
    m_web.reset();
    m_effects.reset();
    m_form.reset();
}

void HostilePagesTest::pageIsBoundedAndFetchEndsInTime_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("filler"); // Fault::Flood
    QTest::addColumn<qint64>("floodBytes"); // Fault::Flood, 0 = endless
    QTest::addColumn<qint64>("keptBytes");  // what the page buffer holds at the end
    QTest::addColumn<QString>("textStart"); // the text returned begins so
    QTest::addColumn<bool>("completed");    // ended as a normal fetch ("Completed...")
    QTest::addColumn<int>("maxMs");

    const QByteArray none;
    QTest::newRow("200 MB page") << QByteArray("<html>acme ") << Fault::Flood << QByteArray("0123456789")
                                 << qint64(200'000'000) << Kept << QStringLiteral("<html>acme 0123") << true
                                 << 2500;
    QTest::newRow("server never stops sending") << QByteArray("x") << Fault::Flood << QByteArray("y")
                                                << qint64(0) << Kept << QStringLiteral("xyy") << true << 2500;
    // Generated as it goes: the server never holds more than a burst.
    QTest::newRow("page of more than 2 GiB")
        << QByteArray("<a href=\"http://h/a\">") << Fault::Flood << QByteArray("<a href=\"http://h/b\">")
        << (qint64(5) << 29) << Kept << QStringLiteral("<a href=\"http://h/a\">") << true << 2500;
    // 64 MiB is not a whole number of three-byte characters: the cut one is dropped.
    QTest::newRow("UTF-8 cut at the bound")
        << QByteArray("\xe2\x82\xac") << Fault::Flood << QByteArray("\xe2\x82\xac") << qint64(0)
        << (Kept - Kept % 3) << QString::fromUtf8("\xe2\x82\xac\xe2\x82\xac") << true << 2500;
    QTest::newRow("drip of one byte per 100 ms") << QByteArray(100, 'd') << Fault::Drip << none << qint64(0)
                                                 << qint64(-1) << QStringLiteral("dd") << false << 2600;
    QTest::newRow("NUL bytes and invalid UTF-8")
        << QByteArray("a\0b\xff\xfe acme\0", 11) << Fault::None << none << qint64(0) << qint64(11)
        << QString::fromLatin1("a\0b\xff\xfe acme\0", 11) << true << 1000;
    QTest::newRow("single 50 MB line")
        << (QByteArray(50'000'000, 'l') + "acme") << Fault::None << none << qint64(0) << qint64(50'000'004)
        << QStringLiteral("lll") << true << 2500;
    const QByteArray links = linkPage(1'000'000);
    QTest::newRow("1,000,000 links") << links << Fault::None << none << qint64(0) << qint64(links.size())
                                     << QStringLiteral("<a href=\"http://h/p0.html\">") << true << 2500;
}

void HostilePagesTest::pageIsBoundedAndFetchEndsInTime()
{
    QFETCH(QByteArray, page);
    QFETCH(Fault, fault);
    QFETCH(QByteArray, filler);
    QFETCH(qint64, floodBytes);
    QFETCH(qint64, keptBytes);
    QFETCH(QString, textStart);
    QFETCH(bool, completed);
    QFETCH(int, maxMs);
    m_web->setPage(QStringLiteral("/p"), page);
    m_web->setFault(QStringLiteral("/p"), fault);
    m_web->setFlood(filler, floodBytes);
    m_web->setDripPace(1, 100);
    page = QByteArray(); // the server keeps its own copy

    const qint64 before = residentMemoryMiB();
    resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    const QString text = m_fetcher->FetchPage(m_web->url(QStringLiteral("/p")));
    const qint64 elapsed = clock.elapsed();
    const qint64 peak = peakMemoryMiB() - before;

    QVERIFY2(elapsed < maxMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QVERIFY2(peak < PeakBoundMiB, qPrintable(QStringLiteral("%1 MiB over %2 MiB").arg(peak).arg(before)));
    if (keptBytes >= 0) {
        QCOMPARE(qint64(m_fetcher->pageBuffer().size()), keptBytes);
    }
    QVERIFY(qint64(m_fetcher->pageBuffer().size()) <= Kept);
    QVERIFY2(text.startsWith(textStart), qPrintable(text.left(40)));
    QCOMPARE(m_effects->statusTexts.last() == QStringLiteral("Completed..."), completed);
    qInfo("%lld ms, %lld MiB at most above the %lld MiB resident before", elapsed, peak, before);
}

// An address of 100 KB (as a page may hold) goes out in one request line,
// and the fetch ends as any other.
void HostilePagesTest::longAddressGoesOutWhole()
{
    const QString path = QStringLiteral("/") + QString(100'000, QLatin1Char('p'));
    m_web->setPage(path, "long");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_fetcher->FetchPage(m_web->url(path)), QStringLiteral("long"));
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(m_web->requests().size(), 1);
    QCOMPARE(m_web->requests().first(), "GET " + path.toLatin1() + "\r\n\r\n");
}

QTEST_GUILESS_MAIN(HostilePagesTest)
#include "HostilePagesTest.moc"
