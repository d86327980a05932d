/*
 * Fetches pages through ModernPageSource from a loopback HTTP server and checks the returned text,
 * the record in lastResult() and the status texts caught by the effects object. The server is
 * opened once and serves all the tests, while the form, effects, fetcher and source are built anew
 * before each of them. A test sets form fields, calls FetchPage() with an address from url(), and
 * reads lastResult() as soon as the call returns. The time-out, stop and second-fetch tests rely
 * on FetchPage() handling events while it waits.
 */
#include "web/ModernPageSource.h"

#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "support/RecordingEffects.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/LoopbackProxy.h"
#include "web/ModernFetcher.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace qv;
using qv::test::HttpAnswer;
using qv::test::HttpLoopbackWeb;
using qv::test::LoopbackProxy;
using qv::test::loopbackUrl;
using qv::test::RecordingEffects;

// FetchPage over the modern fetch: what it returns, what it leaves in the
// last result, and what it reads from the form.
class ModernPageSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void returnsTheTextOfAPageOnly_data();
    void returnsTheTextOfAPageOnly();
    void takesTheProxyFromTheForm();
    void rejectsAProxyPortThatIsNoPort();
    void boundsTheFetchByTwiceTheSlider();
    void stopEndsTheWait();
    void refusesASecondFetchWhileOneWaits();

private:
    QString url(const QString& path) const { return loopbackUrl(QStringLiteral("http"), m_port, path); }

    // Lives for the whole run, so its list of requests grows from test to test and a test must
    // compare with a count taken beforehand.
    HttpLoopbackWeb m_web;
    // Stays 0 until initTestCase() has the server listening; url() gives usable addresses only
    // after that.
    quint16 m_port = 0;
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<RecordingEffects> m_effects;
    std::unique_ptr<ModernFetcher> m_fetcher;
    // Declared last and so destroyed first, before the form, effects and fetcher it was built on.
    std::unique_ptr<ModernPageSource> m_source;
};

void ModernPageSourceTest::initTestCase()
{
    m_port = m_web.listenPlain();
    // A failure here makes Qt Test skip all the test functions, which could reach no server
    // anyway.
    QVERIFY(m_port);
    m_web.setPage(QStringLiteral("/page"), "<p>Brightkettle</p>");
    m_web.setRedirect(QStringLiteral("/moved"), "/page", 301);
    HttpAnswer gone;
    gone.status = 410;
    gone.reason = "Gone";
    // The body is there to show that it is not handed on: the "gone" row expects an empty text.
    gone.body = "gone page";
    m_web.setAnswer(QStringLiteral("/gone"), gone);
    HttpAnswer stalled;
    // No full answer comes from this path, so a fetch of it ends by the time-out or by stop().
    stalled.stall = true;
    m_web.setAnswer(QStringLiteral("/stalled"), stalled);
}

// Runs before each data row too, so proxy fields, slider and recorded status texts start fresh.
// The exact comparison of statusTexts depends on that.
void ModernPageSourceTest::init()
{
    m_form = std::make_unique<MainForm>();
    m_effects = std::make_unique<RecordingEffects>();
    m_fetcher = std::make_unique<ModernFetcher>();
    m_source = std::make_unique<ModernPageSource>(*m_form, *m_effects, *m_fetcher);
}

void ModernPageSourceTest::returnsTheTextOfAPageOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FetchOutcome>("outcome");
    QTest::addColumn<QString>("finalPath");
    QTest::addColumn<QString>("statusText");

    QTest::newRow("page") << QStringLiteral("/page") << QStringLiteral("<p>Brightkettle</p>")
                          << FetchOutcome::Page << QStringLiteral("/page")
                          << QStringLiteral("HTTP/1.1 200 OK");
    // Asks for /moved but expects the text, address and status of /page. The 301 itself appears
    // nowhere in the result.
    QTest::newRow("redirected") << QStringLiteral("/moved") << QStringLiteral("<p>Brightkettle</p>")
                                << FetchOutcome::Page << QStringLiteral("/page")
                                << QStringLiteral("HTTP/1.1 200 OK");
    // A page the server says is gone yields an empty text, and only the outcome tells that from a
    // page that is really empty.
    QTest::newRow("gone") << QStringLiteral("/gone") << QString() << FetchOutcome::Absent
                          << QStringLiteral("/gone") << QStringLiteral("HTTP/1.1 410 Gone");
}

void ModernPageSourceTest::returnsTheTextOfAPageOnly()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(FetchOutcome, outcome);
    QFETCH(QString, finalPath);
    QFETCH(QString, statusText);
    QCOMPARE(m_source->FetchPage(url(path)), text);
    QCOMPARE(m_source->lastResult().outcome, outcome);
    QCOMPARE(m_source->lastResult().finalAddress, url(finalPath));
    // The whole list is compared, so a redirect must not add a text for its first hop: there are
    // two entries, whichever row runs.
    QCOMPARE(m_effects->statusTexts,
             QStringList({QStringLiteral("Connecting..."), statusText + QLatin1Char(' ') + url(finalPath)}));
}

void ModernPageSourceTest::takesTheProxyFromTheForm()
{
    LoopbackProxy proxy;
    const quint16 proxyPort = proxy.listen();
    QVERIFY(proxyPort);
    m_form->ProxyServer.setText(QStringLiteral("127.0.0.1"));
    m_form->ProxyPort.setText(QString::number(proxyPort));
    QCOMPARE(m_source->FetchPage(url(QStringLiteral("/page"))), QStringLiteral("<p>Brightkettle</p>"));
    // One request line at the proxy shows that the first fetch went through it.
    QCOMPARE(proxy.requestLines().size(), 1);
    // Clearing the server name is enough to go direct, though ProxyPort keeps its number. The
    // count below stays at 1 because the form is read again for the second fetch.
    m_form->ProxyServer.setText(QString());
    QCOMPARE(m_source->FetchPage(url(QStringLiteral("/page"))), QStringLiteral("<p>Brightkettle</p>"));
    QCOMPARE(proxy.requestLines().size(), 1);
}

void ModernPageSourceTest::rejectsAProxyPortThatIsNoPort()
{
    m_form->ProxyServer.setText(QStringLiteral("127.0.0.1"));
    m_form->ProxyPort.setText(QStringLiteral("eighty"));
    // The server has already answered other tests, so only a difference from this count would show
    // a request.
    const int requestsBefore = int(m_web.requests().size());
    QCOMPARE(m_source->FetchPage(url(QStringLiteral("/page"))), QString());
    // A bad port is reported through the outcome and reason, not by an exception, and the outcome
    // is not Absent, as no server was asked about the page.
    QCOMPARE(m_source->lastResult().outcome, FetchOutcome::Unchecked);
    QCOMPARE(m_source->lastResult().reason, QStringLiteral("the proxy port \"eighty\" is not a port number"));
    QCOMPARE(int(m_web.requests().size()), requestsBefore);
}

void ModernPageSourceTest::boundsTheFetchByTwiceTheSlider()
{
    // A slider value of 1 gives a bound of 2 * 1 = 2 s, the number that the reason text below
    // carries.
    m_form->timeOutAdjustSlider.setValue(1);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_source->FetchPage(url(QStringLiteral("/stalled"))), QString());
    QCOMPARE(m_source->lastResult().reason, QStringLiteral("time-out after 2 s"));
    // The lower limit shows that the fetch really waited its 2 s; the upper one leaves room for a
    // slow machine.
    QVERIFY2(clock.elapsed() >= 2000 && clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
}

void ModernPageSourceTest::stopEndsTheWait()
{
    // The timer can fire only from an event loop, and FetchPage() has not returned yet, so this
    // also shows that the wait handles events.
    QTimer::singleShot(100, this, [this] { m_source->stop(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_source->FetchPage(url(QStringLiteral("/stalled"))), QString());
    QCOMPARE(m_source->lastResult().reason, QStringLiteral("stopped"));
    QVERIFY(clock.elapsed() < 5000);
}

void ModernPageSourceTest::refusesASecondFetchWhileOneWaits()
{
    QString failure;
    // Runs while the outer FetchPage() is waiting, which puts the inner call in the middle of an
    // open fetch.
    m_effects->onYield = [this, &failure] {
        m_effects->onYield = nullptr;
        try {
            m_source->FetchPage(url(QStringLiteral("/page")));
        } catch (const StepFailure& error) {
            // Caught inside the hook, so the refusal does not travel up through the outer fetch
            // and end it as well.
            failure = error.description();
        }
    };
    // The refused inner call must leave the outer one unharmed: it still returns its page.
    QCOMPARE(m_source->FetchPage(url(QStringLiteral("/page"))), QStringLiteral("<p>Brightkettle</p>"));
    QCOMPARE(failure, QStringLiteral("A page is being fetched"));
}

// Makes a QCoreApplication, which gives timers and sockets their event loop without needing a
// display.
QTEST_GUILESS_MAIN(ModernPageSourceTest)
#include "ModernPageSourceTest.moc"
