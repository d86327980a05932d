#include "HttpReceiver.h"
#include "notify/MissedRuns.h"
#include "notify/ProcessNotifiers.h"
#include "notify/SecretStore.h"
#include "settings/SettingsStore.h"
#include "store/RunLock.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

test::ChildOutcome runBatch(const QString& work, const QStringList& options)
{
    QProcess child;
    test::startBatch(child, QStringLiteral(QUORVANE_BINARY), work, options);
    return test::awaitChild(child, 90000);
}

} // namespace

// The program as cron runs it: no session bus, notifiers from the settings
// and the secrets file, a note of the runs that found the folder in use.
class BatchNotificationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    void aRefusedRunLeavesANote()
    {
        test::TestFolders folders;
        RunLock window(QDir(folders.work()).filePath(QStringLiteral("QVN.mdb")));
        QVERIFY(window.acquired());
        const test::ChildOutcome outcome = runBatch(folders.work(), {});
        QCOMPARE(outcome.exitCode, 4);
        QCOMPARE(MissedRuns(folders.work()).times().size(), 1);
        QCOMPARE(runBatch(folders.work(), {}).exitCode, 4);
        QCOMPARE(MissedRuns(folders.work()).times().size(), 2);
    }

    // The note alone makes the next run notify; Apprise reaches a loopback
    // receiver, the command that hangs is cut at its limit, and neither
    // changes the exit status or shows the URL.
    void theNextRunTellsOfTheMissedOnes()
    {
        test::TestFolders folders;
        test::HttpReceiver receiver;
        const QString url = QStringLiteral("json://127.0.0.1:%1/token-of-the-hook").arg(receiver.port());
        const bool withApprise = !appriseProgram().isEmpty();
        if (withApprise) {
            QCOMPARE(SecretStore().setAppriseUrls({url}).failure, QString());
        }
        {
            SettingsStore store;
            store.WriteSetting(QStringLiteral("Notifications"), QStringLiteral("Command"),
                               QStringLiteral("sleep 30"));
            // Long enough for apprise on a busy machine, far short of the sleep.
            store.WriteSetting(QStringLiteral("Notifications"), QStringLiteral("TimeLimit"),
                               QStringLiteral("5"));
            QVERIFY(store.sync());
        }
        MissedRuns(folders.work()).record();

        const test::ChildOutcome outcome = runBatch(folders.work(), {QStringLiteral("--verbose")});
        QCOMPARE(outcome.exitCode, 0);
        const QString err = outcome.errorOutput;
        QVERIFY2(
            err.contains(QStringLiteral("Quorvane: The notification command was not run to its end: it had "
                                        "not ended after 5 s and was stopped.\n")),
            qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Notifications: no desktop notification service")),
                 qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("token-of-the-hook")), qPrintable(err));
        if (!withApprise) {
            QSKIP("the apprise command is not installed (Debian's package apprise)");
        }
        QVERIFY2(err.contains(QStringLiteral("Notifications: Apprise sent to json://****.")),
                 qPrintable(err));
        QCOMPARE(receiver.bodies().size(), 1);
        const QJsonObject posted = QJsonDocument::fromJson(receiver.bodies().first()).object();
        QCOMPARE(posted.value("title").toString(), QStringLiteral("Quorvane: searches were missed"));
        QVERIFY(posted.value("message").toString().contains(QStringLiteral("found this folder in use")));
        QCOMPARE(MissedRuns(folders.work()).times(), QStringList()); // told, so cleared
    }
};

QTEST_GUILESS_MAIN(BatchNotificationsTest)
#include "BatchNotificationsTest.moc"
