/*
 * Checks an in-process web server by sending it raw request bytes over real loopback sockets and
 * comparing the bytes that come back. Requests go through exchange(), which blocks its thread, so
 * a server that has to answer is started with startInThread(). Pages and faults are set on the
 * server object while it runs, and its log of requests is read back afterwards. A test that needs
 * a server builds its own, so no page or log entry carries over to the next test.
 */
#include "support/loopback/LoopbackWeb.h"

#include <QTcpSocket>
#include <QTest>

using qv::test::Fault;
using qv::test::LoopbackWeb;

namespace {

// A blocking client: the server must run on its own thread to answer it.
QByteArray exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        // A marker rather than an empty array, because some tests expect an empty answer and would
        // otherwise pass without a connection.
        return "<no connection>";
    }
    socket.write(request);
    QByteArray answer;
    // The answer ends when the server closes the connection, so no length is parsed. Five seconds
    // without data also end the loop, which keeps a silent server from hanging the test.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) {
        answer += socket.readAll();
    }
    // Data that arrived together with the close is still buffered after the state has changed, so
    // one last read collects it.
    return answer + socket.readAll();
}

} // namespace

class LoopbackWebTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersBothRequestForms_data();
    void answersBothRequestForms();
    void logsEveryRequestInOrder();
    void closesEarlyAndPartially();
    void refusingPortRefuses();
    void theObserverMaySetThePageItIsAskedFor();
    void listensOnAGivenPortAgainAfterAStop();
};

void LoopbackWebTest::answersBothRequestForms_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");

    // A request without an HTTP version gets the bare body, with no status line or headers. An
    // unknown path can therefore only show as an empty answer.
    QTest::newRow("simple") << QByteArray("GET /a?b=1\r\n\r\n") << QByteArray("page a");
    QTest::newRow("simple, unknown path") << QByteArray("GET /nope\r\n\r\n") << QByteArray();
    QTest::newRow("proxy") << QByteArray("GET http://www.example.com/a?b=1 HTTP/1.0\r\n\r\n")
                           << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n"
                                         "Content-Length: 6\r\n\r\npage a");
    QTest::newRow("proxy, unknown path")
        << QByteArray("GET http://www.example.com/nope HTTP/1.0\r\n\r\n")
        << QByteArray("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 0\r\n\r\n");
    // The address has no path at all, and the expected body is the one stored under "/".
    QTest::newRow("proxy, host only") << QByteArray("GET http://www.example.com HTTP/1.0\r\n\r\n")
                                      << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n"
                                                    "Content-Length: 4\r\n\r\nroot");
}

void LoopbackWebTest::answersBothRequestForms()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    LoopbackWeb web;
    QVERIFY(web.startInThread());
    web.setPage(QStringLiteral("/a?b=1"), "page a");
    web.setPage(QStringLiteral("/"), "root");
    QCOMPARE(exchange(web.port(), request), answer);
    QCOMPARE(web.requests(), QList<QByteArray>{request});
}

void LoopbackWebTest::logsEveryRequestInOrder()
{
    LoopbackWeb web;
    QVERIFY(web.startInThread());
    web.setPage(QStringLiteral("/one"), "1");
    QCOMPARE(exchange(web.port(), "GET /one\r\n\r\n"), QByteArray("1"));
    web.setPage(QStringLiteral("/one"), "changed");
    QCOMPARE(exchange(web.port(), "GET /one\r\n\r\n"), QByteArray("changed"));
    web.removePage(QStringLiteral("/one"));
    // 22 is the length of "HTTP/1.0 404 Not Found"; the headers after it are left out of the
    // comparison.
    QCOMPARE(exchange(web.port(), "GET http://h/one HTTP/1.0\r\n\r\n").left(22),
             QByteArray("HTTP/1.0 404 Not Found"));
    QCOMPARE(web.requestedPaths(), (QStringList{"/one", "/one", "/one"}));
    QCOMPARE(web.requests().at(2), QByteArray("GET http://h/one HTTP/1.0\r\n\r\n"));
    QCOMPARE(web.connectionCount(), 3);
    web.clearLog();
    QVERIFY(web.requests().isEmpty());
}

void LoopbackWebTest::closesEarlyAndPartially()
{
    LoopbackWeb web;
    QVERIFY(web.startInThread());
    web.setPage(QStringLiteral("/half"), "0123456789");
    web.setFault(QStringLiteral("/half"), Fault::PartialThenClose);
    web.setPage(QStringLiteral("/none"), "0123456789");
    web.setFault(QStringLiteral("/none"), Fault::CloseAtOnce);
    web.setPage(QStringLiteral("/drip"), "0123456789");
    web.setFault(QStringLiteral("/drip"), Fault::Drip);
    web.setDripPace(3, 1);
    QCOMPARE(exchange(web.port(), "GET /half\r\n\r\n"), QByteArray("01234"));
    // An empty answer, not the "<no connection>" marker: the connection has to be accepted before
    // it is closed.
    QCOMPARE(exchange(web.port(), "GET /none\r\n\r\n"), QByteArray());
    QCOMPARE(exchange(web.port(), "GET /drip\r\n\r\n"), QByteArray("0123456789"));
}

void LoopbackWebTest::refusingPortRefuses()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), LoopbackWeb::refusingPort());
    QVERIFY(!socket.waitForConnected(5000));
    // waitForConnected() also returns false on a time-out, so the error code is needed to prove a
    // refusal.
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

void LoopbackWebTest::theObserverMaySetThePageItIsAskedFor()
{
    LoopbackWeb web;
    QStringList seen;
    // The page does not exist until this runs, so the server has to call the observer before it
    // looks the page up, and setPage() must be callable from inside it.
    web.setRequestObserver([&web, &seen](const QString& path) {
        seen << path;
        web.setPage(path, "made for " + path.toUtf8());
    });
    QVERIFY(web.startInThread());
    QCOMPARE(exchange(web.port(), "GET /x?q=1\r\n\r\n"), QByteArray("made for /x?q=1"));
    QCOMPARE(exchange(web.port(), "GET http://h/y HTTP/1.0\r\n\r\n").endsWith("\r\n\r\nmade for /y"), true);
    web.stop();
    QCOMPARE(seen, (QStringList{QStringLiteral("/x?q=1"), QStringLiteral("/y")}));
}

void LoopbackWebTest::listensOnAGivenPortAgainAfterAStop()
{
    LoopbackWeb first;
    QVERIFY(first.start());
    const quint16 port = first.port();
    first.setPage(QStringLiteral("/"), "first");

    LoopbackWeb second;
    // The failed start leaves port() at 0, and the same object can be started again once the port
    // is free.
    QVERIFY2(!second.startInThread(port), "a port in use cannot be taken twice");
    QCOMPARE(second.port(), quint16(0));

    first.stop();
    QVERIFY(second.startInThread(port));
    QCOMPARE(second.port(), port);
    second.setPage(QStringLiteral("/"), "second");
    QCOMPARE(exchange(port, "GET /\r\n\r\n"), QByteArray("second"));
}

QTEST_GUILESS_MAIN(LoopbackWebTest)
#include "LoopbackWebTest.moc"
