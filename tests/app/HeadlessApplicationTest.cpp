// The headless run's application object: Qt's own event loop, and the
// environment as it was for everything started afterwards.

#include "app/HeadlessApplication.h"

#include <QAbstractEventDispatcher>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class HeadlessApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void runsOnQtsOwnEventLoop_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("variable unset") << QByteArray();
        QTest::newRow("variable set by the user") << QByteArray("yes");
    }

    void runsOnQtsOwnEventLoop()
    {
        QFETCH(QByteArray, before);
        // A null QByteArray means the variable was not set at all; the data rows tell that apart
        // from a value.
        if (before.isNull()) {
            qunsetenv("QT_NO_GLIB");
        } else {
            qputenv("QT_NO_GLIB", before);
        }
        // Qt's application classes keep referring to argc and argv, so these locals are declared
        // before app and outlive it.
        int argc = 1;
        char name[] = "quorvane";
        char* argv[] = {name, nullptr};
        qv::HeadlessApplication app(argc, argv);

        QCOMPARE(QByteArray(QAbstractEventDispatcher::instance()->metaObject()->className()),
                 QByteArray("QEventDispatcherUNIX"));
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so being
        // set is checked apart from the value.
        QCOMPARE(qEnvironmentVariableIsSet("QT_NO_GLIB"), !before.isNull());
        QCOMPARE(qgetenv("QT_NO_GLIB"), before.isNull() ? QByteArray() : before);

        // Sockets are served by that loop.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* accepted = server.nextPendingConnection();
        accepted->write("hello");
        QTRY_COMPARE(client.bytesAvailable(), qint64(5));
        QCOMPARE(client.readAll(), QByteArray("hello"));
    }
};

// The test builds its own application object for each row, and Qt allows one at a time, so this
// main creates none.
QTEST_APPLESS_MAIN(HeadlessApplicationTest)
#include "HeadlessApplicationTest.moc"
