#include "support/ChildProcess.h"

#include <QProcess>
#include <QTest>
#include <csignal>

using namespace qv::test;

// A signal goes to a child only while it runs: once it has ended its id
// reads 0, and a signal to 0 would reach this test's whole process group.
class ChildSignalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsARunningChild()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        QVERIFY(signalRunningChild(child, SIGTERM));
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    void leavesAnEndedOrUnstartedChildAlone()
    {
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForFinished(10000));
        QCOMPARE(ended.processId(), qint64(0));
        QVERIFY(!signalRunningChild(ended, SIGTERM));

        QProcess unstarted;
        QVERIFY(!signalRunningChild(unstarted, SIGTERM));
        // Still here: nothing reached this process's group.
    }
};

QTEST_GUILESS_MAIN(ChildSignalTest)
#include "ChildSignalTest.moc"
