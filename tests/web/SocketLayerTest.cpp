/*
 * Checks which notifications SocketLayer gives its handlers, in what order and when.
 * RecordingHandlers writes each one into `seen`, and a test connects, lets events run until the
 * connection has ended, and compares the list. Notifications come from the event loop after
 * connectToRemote() has returned, so every test has to wait for them. The hooks let a test act
 * from inside a notification, as when it sends the request once the socket is ready.
 */
#include "web/SocketLayer.h"

#include "FullBacklog.h"
#include "support/loopback/LoopbackWeb.h"
#include "web/SocketHandlers.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>

using namespace qv;
using qv::test::FullBacklog;
using qv::test::LoopbackWeb;

namespace {

// Records the notifications by name; `onConnect` runs at each connected one.
class RecordingHandlers : public SocketHandlers
{
public:
    void dsSocket1_Connect() override
    {
        // Recorded before the hook runs, so a hook that counts the entries finds this one
        // included.
        seen << QStringLiteral("connect");
        if (onConnect) {
            onConnect();
        }
    }
    void dsSocket1_SendReady() override
    {
        seen << QStringLiteral("sendready");
        if (onSendReady) {
            onSendReady();
        }
    }
    void dsSocket1_Receive(const QByteArray& chunk) override { seen << QStringLiteral("receive:") + chunk; }
    void dsSocket1_Close() override { seen << QStringLiteral("close"); }
    void dsSocket1_Exception(qint16, const QString&) override { seen << QStringLiteral("exception"); }

    // A connection ends with one of the two, never mind which, so waiting on this does not hang
    // until its limit when the expected one fails to come.
    bool ended() const
    {
        return seen.contains(QStringLiteral("close")) || seen.contains(QStringLiteral("exception"));
    }

    QStringList seen;
    std::function<void()> onConnect;
    std::function<void()> onSendReady;
};

} // namespace

class SocketLayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closeEndsNotifications();
    void oldFailureNeverReachesNextConnection();
    void notificationsWaitForEvents();
    void hangingAttemptEndsAtTimeOut();
};

void SocketLayerTest::closeEndsNotifications()
{
    LoopbackWeb web;
    QVERIFY(web.start());
    web.setPage(QStringLiteral("/p"), "abc");
    RecordingHandlers handlers;
    SocketLayer socket(handlers);
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.setRemotePort(web.port());
    handlers.onConnect = [&] {
        // Closes only the first connection, from inside its own notification; the second is left
        // to run to its end.
        if (handlers.seen.count(QStringLiteral("connect")) == 1) {
            socket.close();
        }
    };
    handlers.onSendReady = [&] { socket.send("GET /p\r\n\r\n"); };

    socket.connectToRemote();
    QTRY_COMPARE_WITH_TIMEOUT(handlers.seen, QStringList{"connect"}, 5000);
    // The list already matches after "connect", so this pause gives a late notification time to
    // show up.
    QTest::qWait(100);
    QCOMPARE(handlers.seen, QStringList{"connect"}); // no ready-to-send of a closed connection

    socket.connectToRemote();
    QTRY_VERIFY_WITH_TIMEOUT(handlers.ended(), 5000);
    // The same socket connects again with host and port unchanged. The list has no "close" for the
    // first connection: closing it from this side is not reported.
    QCOMPARE(handlers.seen, (QStringList{"connect", "connect", "sendready", "receive:abc", "close"}));
}

void SocketLayerTest::oldFailureNeverReachesNextConnection()
{
    LoopbackWeb web;
    QVERIFY(web.start());
    web.setPage(QStringLiteral("/p"), "abc");
    RecordingHandlers handlers;
    SocketLayer socket(handlers);
    handlers.onSendReady = [&] { socket.send("GET /p\r\n\r\n"); };
    socket.setRemotePort(web.port());
    socket.connectToRemote(); // without a host: fails inside connect, delivered later

    // The failure of the first attempt is still waiting for delivery. If close() did not discard
    // it, "exception" would lead the list and ended() would be true too early.
    socket.close();
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.connectToRemote();
    QTRY_VERIFY_WITH_TIMEOUT(handlers.ended(), 5000);

    QCOMPARE(handlers.seen, (QStringList{"connect", "sendready", "receive:abc", "close"}));
}

void SocketLayerTest::notificationsWaitForEvents()
{
    RecordingHandlers handlers;
    SocketLayer socket(handlers);
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.setRemotePort(LoopbackWeb::refusingPort());

    socket.connectToRemote();
    // Even an attempt that is bound to fail reports nothing before events run, so a caller can
    // finish its own step first.
    QVERIFY(handlers.seen.isEmpty());
    QCOMPARE(socket.errorNumber(), 0); // a refusal is an attempt made

    QTRY_VERIFY_WITH_TIMEOUT(handlers.ended(), 5000);
    QCOMPARE(handlers.seen, QStringList{"exception"});
}

void SocketLayerTest::hangingAttemptEndsAtTimeOut()
{
    // Its port leaves an attempt hanging, neither accepted nor refused, so only the time-out can
    // end it.
    FullBacklog backlog;
    QVERIFY(backlog.port() != 0);
    RecordingHandlers handlers;
    SocketLayer socket(handlers);
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.setRemotePort(backlog.port());
    // Counted in seconds: 1 here matches the 1000 ms asked for below.
    socket.setTimeOut(1);

    QElapsedTimer clock;
    clock.start();
    socket.connectToRemote();
    QTRY_VERIFY_WITH_TIMEOUT(handlers.ended(), 5000);

    QCOMPARE(handlers.seen, QStringList{"exception"});
    // At least the full second must pass, and at most 400 ms more, so the time-out may be neither
    // early nor noticeably late.
    QVERIFY2(clock.elapsed() >= 1000 && clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(SocketLayerTest)
#include "SocketLayerTest.moc"
