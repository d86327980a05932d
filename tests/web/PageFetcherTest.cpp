/*
 * Runs PageFetcher against a loopback server and compares the exact request bytes, the returned
 * text, the raw bytes left in pageBuffer() and the lines recorded by the effects. The proxy fields
 * of the form matter at two moments of a fetch: on connecting, when they choose the peer, and just
 * before sending, when they choose the form of the request. EditingEffects changes the form
 * between the two, triggered by a status text. Each test gets its own form, effects, server and
 * fetcher, built in that order and torn down in reverse.
 */
#include "web/PageFetcher.h"

#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "support/RecordingEffects.h"
#include "support/loopback/LoopbackWeb.h"

#include <QTest>
#include <memory>

using namespace qv;
using qv::test::Fault;
using qv::test::LoopbackWeb;
using qv::test::RecordingEffects;

namespace {

// Runs `edit` once, when the status text `when` is shown: a user's change
// made at a known moment of a fetch.
class EditingEffects : public RecordingEffects
{
public:
    void setStatusText(const QString& text) override
    {
        // The text is recorded before the edit runs, so whatever the edit causes is listed after
        // it.
        RecordingEffects::setStatusText(text);
        if (text == when && edit) {
            // Empties `edit` before calling it, so the same text shown again cannot run it twice.
            // It also lets a test see from the empty member that the change was made.
            std::exchange(edit, nullptr)();
        }
    }
    QString when;
    // Empty means nothing to run, either because none was set or because it has run already.
    std::function<void()> edit;
};

} // namespace

// Fetches that reach the server: the request bytes, the answer, the status
// texts, the proxy fields.
class PageFetcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sendsDirectRequest_data();
    void sendsDirectRequest();
    void sendsProxyRequest();
    void showsStatusTextsInOrder();
    void connectsToThePortOfTheAddress();
    void readsProxyAgainWhenReadyToSend_data();
    void readsProxyAgainWhenReadyToSend();
    void rejectsProxyPortThatIsNoPort_data();
    void rejectsProxyPortThatIsNoPort();
    void secondFetchHoldsNothingOfTheFirst();
    void carriesTwentyMegabytes();
    void carriesBinaryBytes();
    void decodesUtf8Pages();

private:
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<EditingEffects> m_effects;
    std::unique_ptr<LoopbackWeb> m_web;
    std::unique_ptr<PageFetcher> m_fetcher;
};

void PageFetcherTest::init()
{
    m_form = std::make_unique<MainForm>();
    m_form->timeOutAdjustSlider.setValue(5);
    m_effects = std::make_unique<EditingEffects>();
    m_web = std::make_unique<LoopbackWeb>();
    QVERIFY(m_web->start());
    // Built last, because it takes the form and the effects; cleanup() lets it go first for the
    // same reason.
    m_fetcher = std::make_unique<PageFetcher>(*m_form, *m_effects);
}

void PageFetcherTest::cleanup()
{
    m_fetcher.reset();
    m_web.reset();
    m_effects.reset();
    m_form.reset();
}

void PageFetcherTest::sendsDirectRequest_data()
{
    QTest::addColumn<QString>("path");
    // The path under which the server holds the page. It differs from `path` only where the
    // address ends after the host.
    QTest::addColumn<QString>("served");
    QTest::addColumn<QByteArray>("request");

    // A direct request is a bare line with neither version nor headers, the HTTP/0.9 form. Its
    // answer is the body alone, which is why the page is expected without a status line.
    QTest::newRow("page with query") << "/a/b.html?x=1"
                                     << "/a/b.html?x=1" << QByteArray("GET /a/b.html?x=1\r\n\r\n");
    QTest::newRow("root") << "/"
                          << "/" << QByteArray("GET /\r\n\r\n");
    // An address without a path must still ask for "/", since a request line needs one.
    QTest::newRow("nothing after the host") << ""
                                            << "/" << QByteArray("GET /\r\n\r\n");
    QTest::newRow("engine query") << "/bin/search?p=acme&n=100"
                                  << "/bin/search?p=acme&n=100"
                                  << QByteArray("GET /bin/search?p=acme&n=100\r\n\r\n");
}

void PageFetcherTest::sendsDirectRequest()
{
    QFETCH(QString, path);
    QFETCH(QString, served);
    QFETCH(QByteArray, request);
    m_web->setPage(served, "<html>the page</html>");
    QCOMPARE(m_fetcher->FetchPage(m_web->url(path)), QStringLiteral("<html>the page</html>"));
    // Comparing the whole list also shows that one fetch sends exactly one request.
    QCOMPARE(m_web->requests(), QList<QByteArray>{request});
}

void PageFetcherTest::sendsProxyRequest()
{
    m_web->setPage(QStringLiteral("/a/b.html?x=1"), "proxied page");
    // The loopback server plays the proxy here, so the example address in the request never has to
    // be resolved.
    m_form->ProxyServer.setText(QStringLiteral("127.0.0.1"));
    m_form->ProxyPort.setText(QString::number(m_web->port()));
    const QString address = QStringLiteral("http://www.example.com/a/b.html?x=1");

    const QString page = m_fetcher->FetchPage(address);

    // To a proxy the request names the full address, host included, and carries a version.
    QCOMPARE(m_web->requests(),
             QList<QByteArray>{"GET http://www.example.com/a/b.html?x=1 HTTP/1.0\r\n\r\n"});
    // An HTTP/1.0 answer comes with its status line and headers, and these stay in the returned
    // text in front of the body. A direct fetch has nothing of the kind.
    QVERIFY2(page.startsWith(QStringLiteral("HTTP/1.0 200 OK\r\n")), qPrintable(page));
    QVERIFY(page.endsWith(QStringLiteral("\r\n\r\nproxied page")));
}

void PageFetcherTest::showsStatusTextsInOrder()
{
    // Dripping makes the page arrive in several chunks.
    m_web->setPage(QStringLiteral("/p"), QByteArray(64, 'x'));
    m_web->setFault(QStringLiteral("/p"), Fault::Drip);
    m_web->setDripPace(16, 20);

    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/p"))), QString(64, QLatin1Char('x')));

    QStringList lines = m_effects->lines;
    const QString receiving = QStringLiteral("status:Receiving Data...");
    // How many chunks arrive depends on timing, so only a minimum is asked for. The texts are then
    // removed to let the rest be compared exactly.
    QVERIFY2(lines.count(receiving) >= 2, qPrintable(lines.join(u'|')));
    lines.removeAll(receiving);
    const QString repaint = QStringLiteral("repaint:StatusBar");
    // Four texts, each followed by one repaint. As no further repaint is left over, the receiving
    // texts come without one.
    QCOMPARE(lines, (QStringList{"status:Connecting...", repaint, "status:Connected...", repaint,
                                 "status:Requesting Data...", repaint, "status:Completed...", repaint}));
    // Every chunk is announced between the request and the end.
    const QStringList texts = m_effects->statusTexts;
    // Index 3 follows Connecting, Connected and Requesting at 0 to 2; the last chunk stands at
    // size() - 2, right before Completed.
    QCOMPARE(texts.indexOf(QStringLiteral("Receiving Data...")), 3);
    QCOMPARE(texts.lastIndexOf(QStringLiteral("Receiving Data...")), texts.size() - 2);
}

void PageFetcherTest::connectsToThePortOfTheAddress()
{
    // The host text keeps its port ("127.0.0.1:<port>"), yet the connection
    // goes to that port, not to 80; the request line carries no port.
    m_web->setPage(QStringLiteral("/x"), "on its port");
    const QString address = m_web->url(QStringLiteral("/x"));
    // Shows that the host text includes the port, so the fetcher has to take the two apart before
    // it connects.
    QCOMPARE(UrlHost(address), m_web->host());
    QCOMPARE(m_fetcher->FetchPage(address), QStringLiteral("on its port"));
    QCOMPARE(m_web->requests(), QList<QByteArray>{"GET /x\r\n\r\n"});
}

void PageFetcherTest::readsProxyAgainWhenReadyToSend_data()
{
    QTest::addColumn<bool>("proxyAtConnect");
    QTest::addColumn<QByteArray>("request");

    // Connected as if to a proxy, but with the name gone at sending time the request takes the
    // direct form.
    QTest::newRow("proxy cleared while connecting") << true << QByteArray("GET /a\r\n\r\n");
    // The other way round: connected directly, then sent in the proxy form. The mark {url} is
    // filled in by the test, since the port in the address is known only at run time.
    QTest::newRow("proxy named while connecting") << false << QByteArray("GET {url} HTTP/1.0\r\n\r\n");
}

void PageFetcherTest::readsProxyAgainWhenReadyToSend()
{
    QFETCH(bool, proxyAtConnect);
    QFETCH(QByteArray, request);
    // Address and proxy both lead to the same server, so the request arrives there whichever way
    // the connection was made.
    const QString address = m_web->url(QStringLiteral("/a"));
    m_form->ProxyPort.setText(QString::number(m_web->port()));
    m_form->ProxyServer.setText(proxyAtConnect ? QStringLiteral("127.0.0.1") : QString());
    // This text appears when the connection stands and the request is not yet written, which puts
    // the edit between the two readings of the form.
    m_effects->when = QStringLiteral("Connected...");
    m_effects->edit = [&] {
        // The name "proxy" is not connected to any more; being non-empty is enough to change the
        // form of the request.
        m_form->ProxyServer.setText(proxyAtConnect ? QString() : QStringLiteral("proxy"));
    };

    m_fetcher->FetchPage(address);

    // An empty `edit` proves that the change was really made during the fetch.
    QVERIFY(!m_effects->edit);
    QCOMPARE(m_web->requests(), QList<QByteArray>{request.replace("{url}", address.toLatin1())});
}

void PageFetcherTest::rejectsProxyPortThatIsNoPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("failure");

    // Text that is no number is a TypeMismatch, while a number that cannot be a port is
    // OutOfRange: 0 lies below the range and 70000 above its end at 65535.
    QTest::newRow("empty") << "" << int(FailureKind::TypeMismatch);
    QTest::newRow("word") << "eighty" << int(FailureKind::TypeMismatch);
    QTest::newRow("zero") << "0" << int(FailureKind::OutOfRange);
    QTest::newRow("too high") << "70000" << int(FailureKind::OutOfRange);
}

void PageFetcherTest::rejectsProxyPortThatIsNoPort()
{
    QFETCH(QString, port);
    QFETCH(int, failure);
    m_web->setPage(QStringLiteral("/a"), "page");
    m_form->ProxyServer.setText(QStringLiteral("127.0.0.1"));
    m_form->ProxyPort.setText(port);
    try {
        m_fetcher->FetchPage(m_web->url(QStringLiteral("/a")));
        QFAIL("the fetch did not fail");
    } catch (const StepFailure& e) {
        QCOMPARE(int(e.kind()), failure);
    }
    // Not even "Connecting..." was shown, so the port is checked before the fetch announces
    // itself.
    QVERIFY(m_effects->lines.isEmpty());

    // The failed fetch leaves nothing behind: the next one runs as usual.
    m_form->ProxyServer.setText(QString());
    // ProxyPort still holds the bad text, but without a server name it does not stop the fetch.
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/a"))), QStringLiteral("page"));
    // A single request in the list: the rejected fetch sent none.
    QCOMPARE(m_web->requests(), QList<QByteArray>{"GET /a\r\n\r\n"});
}

void PageFetcherTest::secondFetchHoldsNothingOfTheFirst()
{
    m_web->setPage(QStringLiteral("/first"), "first page");
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/first"))), QStringLiteral("first page"));
    QCOMPARE(m_fetcher->pageBuffer(), QByteArray("first page"));

    // The server has no page at this path. Text and buffer must both be empty, not hold on to
    // "first page".
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/unknown"))), QString());
    QCOMPARE(m_fetcher->pageBuffer(), QByteArray());

    m_web->setPage(QStringLiteral("/first"), "changed");
    // The address was fetched before, yet the new content comes back, so the earlier text is not
    // reused.
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/first"))), QStringLiteral("changed"));
}

void PageFetcherTest::carriesTwentyMegabytes()
{
    QByteArray body(20 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < body.size(); ++i) {
        // Steps of 7 run through all 26 letters before repeating, and i / 4096 moves the pattern
        // on by one more letter every 4096 bytes, so a lost or misplaced block shows. Index 0
        // gives 'a', 1 gives 'h', and 4096 gives (28672 + 1) % 26 = 21, 'v'.
        body[i] = char('a' + (i * 7 + i / 4096) % 26);
    }
    m_web->setPage(QStringLiteral("/big"), body);

    const QString page = m_fetcher->FetchPage(m_web->url(QStringLiteral("/big")));

    // The body is plain ASCII, so each byte becomes one character and the sizes must agree.
    QCOMPARE(page.size(), body.size());
    QVERIFY(m_fetcher->pageBuffer() == body);
    QCOMPARE(m_effects->statusTexts.last(), QStringLiteral("Completed..."));
}

void PageFetcherTest::carriesBinaryBytes()
{
    QByteArray body;
    for (int round = 0; round < 3; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            // Every byte value occurs, NUL included. The run 80, 81 and so on has no lead byte
            // before it and is not valid UTF-8, so the whole page is read as Latin-1, one
            // character for each byte.
            body += char(byte);
        }
    }
    // A thousand NULs before "tail" show that a zero byte does not end the page: 768 + 1000 + 4 =
    // 1772 bytes must arrive.
    body += QByteArray(1000, '\0') + "tail";
    m_web->setPage(QStringLiteral("/bin"), body);

    const QString page = m_fetcher->FetchPage(m_web->url(QStringLiteral("/bin")));

    QCOMPARE(m_fetcher->pageBuffer(), body);
    QCOMPARE(page, QString::fromLatin1(body));
    QVERIFY(page.endsWith(QStringLiteral("tail")));
}

void PageFetcherTest::decodesUtf8Pages()
{
    m_web->setPage(QStringLiteral("/u"), QStringLiteral(u"Grüße, naïve café €").toUtf8());
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/u"))), QStringLiteral(u"Grüße, naïve café €"));
    // The same letters as Latin-1 bytes are not valid UTF-8, so the other reading is taken. The
    // euro sign is left out because Latin-1 has none.
    m_web->setPage(QStringLiteral("/l"), QStringLiteral(u"Grüße").toLatin1());
    QCOMPARE(m_fetcher->FetchPage(m_web->url(QStringLiteral("/l"))), QStringLiteral(u"Grüße"));
}

QTEST_GUILESS_MAIN(PageFetcherTest)
#include "PageFetcherTest.moc"
