#include "HttpReceiver.h"
#include "notify/MissedRuns.h"
#include "notify/ProcessNotifiers.h"
#include "notify/SecretStore.h"
#include "settings/SettingsStore.h"
#include "store/RunLock.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace qv;

namespace {

test::ChildOutcome runBatch(const QString& work, const QStringList& options)
{
    QProcess child;
    test::startBatch(child, QStringLiteral(QUORVANE_BINARY), work, options);
    return test::awaitChild(child, 90000);
}

void writeNotificationSetting(const QString& key, const QString& value)
{
    SettingsStore store;
    store.WriteSetting(QStringLiteral("Notifications"), key, value);
    QVERIFY(store.sync());
}

QStringList appriseFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("quorvane-apprise-*")}, QDir::Files);
}

// Whether any process runs with the text in its command line.
bool anyProcessNames(const QString& text)
{
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile cmdline(processes.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toLocal8Bit())) {
            return true;
        }
    }
    return false;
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

    // The URLs went to the keyring, and no bus is here: one line says so,
    // and the folder's note tells the next notification.
    void urlsInAKeyringOutOfReachAreSaid()
    {
        test::TestFolders folders;
        writeNotificationSetting(QStringLiteral("AppriseInKeyring"), QStringLiteral("1"));
        MissedRuns(folders.work()).record();
        const test::ChildOutcome outcome = runBatch(folders.work(), {});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral(
                     "Quorvane: The Apprise notification was not sent: its URLs could not be read (they are "
                     "kept in the desktop's keyring, and no keyring service is on a session bus here).\n")),
                 qPrintable(outcome.errorOutput));
        const QStringList unsent = MissedRuns(folders.work()).unsent();
        QCOMPARE(unsent.size(), 1);
        QVERIFY(unsent.first().contains(QStringLiteral("its URLs could not be read")));

        // The next run that sends tells of it, and clears the note.
        const QString told = folders.work() + QStringLiteral("/told.json");
        writeNotificationSetting(QStringLiteral("Command"), QStringLiteral("sh -c \"cat > '%1'\"").arg(told));
        writeNotificationSetting(QStringLiteral("AppriseInKeyring"), QStringLiteral("0"));
        const test::ChildOutcome next = runBatch(folders.work(), {QStringLiteral("--verbose")});
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(next.errorOutput.contains(QStringLiteral("handed to the notification command")),
                 qPrintable(next.errorOutput));
        const QJsonObject summary = QJsonDocument::fromJson(test::fileContents(told)).object();
        QCOMPARE(summary.value("unsent").toArray().size(), 1);
        QCOMPARE(summary.value("title").toString(), QStringLiteral("Quorvane: searches were missed"));
        QCOMPARE(MissedRuns(folders.work()).unsent(), QStringList());
    }

    // Where the URLs went was not noted when the settings were saved (an
    // earlier version): they may be in the keyring, and a run without one
    // says so; a folder whose notifications were never set says nothing.
    void urlsMaybeInAKeyringAreSaid_data()
    {
        QTest::addColumn<QStringList>("settings"); // key, value, ...
        QTest::addColumn<bool>("said");
        QTest::newRow("saved before the note") << QStringList{"Groups", "new returned"} << true;
        QTest::newRow("noted as not in the keyring")
            << QStringList{"Groups", "new returned", "AppriseInKeyring", "0"} << false;
        QTest::newRow("never set") << QStringList() << false;
    }

    void urlsMaybeInAKeyringAreSaid()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, said);
        test::TestFolders folders;
        for (qsizetype i = 0; i + 1 < settings.size(); i += 2) {
            writeNotificationSetting(settings.at(i), settings.at(i + 1));
        }
        MissedRuns(folders.work()).record();
        const test::ChildOutcome outcome = runBatch(folders.work(), {});
        QCOMPARE(outcome.exitCode, 0);
        const QString line = QStringLiteral("Quorvane: The Apprise notification was not sent: its URLs could "
                                            "not be read (they may be kept in "
                                            "the desktop's keyring, which could not be read: no keyring "
                                            "service is on a session bus here).\n");
        QCOMPARE(outcome.errorOutput.count(line), said ? 1 : 0);
        QVERIFY2(said || !outcome.errorOutput.contains(QStringLiteral("keyring")),
                 qPrintable(outcome.errorOutput));
        const QStringList unsent = MissedRuns(folders.work()).unsent();
        QCOMPARE(unsent.size(), said ? 1 : 0);
        QVERIFY(!said || unsent.first().contains(QStringLiteral("may be kept in the desktop's keyring")));
    }

    // The report cannot be written (its folder is a file): the notifiers
    // neither name nor attach it.
    void aReportNotWrittenIsNotNamed()
    {
        test::TestFolders folders;
        QFile blocker(folders.dataHome() + QStringLiteral("/Quorvane"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString told = folders.work() + QStringLiteral("/told.json");
        writeNotificationSetting(QStringLiteral("Command"), QStringLiteral("sh -c \"cat > '%1'\"").arg(told));
        MissedRuns(folders.work()).record();
        const test::ChildOutcome outcome = runBatch(folders.work(), {});
        QCOMPARE(outcome.exitCode, 1);
        const QJsonObject summary = QJsonDocument::fromJson(test::fileContents(told)).object();
        QVERIFY(summary.contains(QStringLiteral("report")));
        QVERIFY(summary.value("report").isNull());
    }

    void aSignalDuringAppriseEndsItAtOnce_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("count");
        QTest::newRow("SIGTERM") << SIGTERM << 1;
        QTest::newRow("SIGTERM twice") << SIGTERM << 2;
        QTest::newRow("SIGINT") << SIGINT << 1;
        QTest::newRow("SIGKILL, then the next run") << SIGKILL << 1;
    }

    // Apprise waits on a receiver that never answers. A signal ends it and
    // the run at once, with the signal's status, and the file of URLs goes;
    // one that cannot be handled leaves the file to the next run.
    void aSignalDuringAppriseEndsItAtOnce()
    {
        QFETCH(int, signal);
        QFETCH(int, count);
        if (appriseProgram().isEmpty()) {
            QSKIP("the apprise command is not installed (Debian's package apprise)");
        }
        test::TestFolders folders;
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        QTcpServer silent; // takes connections (the kernel does) and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("json://127.0.0.1:%1/hook?rto=60").arg(silent.serverPort());
        QVERIFY(SecretStore().setAppriseUrls({url}).failure.isEmpty());
        writeNotificationSetting(QStringLiteral("TimeLimit"), QStringLiteral("60"));
        MissedRuns(folders.work()).record();

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(folders.work());
        run.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--batch")});
        QTRY_VERIFY_WITH_TIMEOUT(!appriseFiles(runtime.path()).isEmpty(), 30000);
        QTest::qWait(500); // apprise is on its way
        const qint64 id = run.processId();
        QVERIFY(id > 0 && run.state() == QProcess::Running);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) {
            ::kill(pid_t(id), signal);
        }
        const test::ChildOutcome outcome = test::awaitChild(run, 20000);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (signal == SIGKILL) {
            QCOMPARE(appriseFiles(runtime.path()).size(), 1);
            silent.close(); // the orphaned apprise is refused and ends
            run.setProcessEnvironment(environment);
            SecretStore().setAppriseUrls({});
            run.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--batch")});
            QCOMPARE(test::awaitChild(run, 60000).exitCode, 0);
        } else {
            QCOMPARE(outcome.exitCode, 128 + signal);
            QTRY_VERIFY_WITH_TIMEOUT(!anyProcessNames(runtime.path()), 3000); // apprise has gone too
        }
        QCOMPARE(appriseFiles(runtime.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(BatchNotificationsTest)
#include "BatchNotificationsTest.moc"
