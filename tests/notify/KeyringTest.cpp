#include "HttpReceiver.h"
#include "PrivateBus.h"
#include "PrivateKeyring.h"
#include "notify/MissedRuns.h"
#include "notify/SecretStore.h"
#include "schedule/CommandQuoting.h"
#include "schedule/ScheduleUnits.h"
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace qv;

namespace {

const QStringList Urls = {QStringLiteral("tgram://123456:AAH-bot-token/987"),
                          QStringLiteral("json://127.0.0.1:9/hook?token=s3cr3t")};

mode_t modeBits(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// This process's session bus: set before anything asks for it, once a test
// process (each case runs as a test of its own).
void useBus(const QString& address)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
}

SecretStore storeWithHelper(int waitSeconds = SecretStore::KeyringWaitSeconds)
{
    return SecretStore(SecretStore::defaultFilePath(), QStringLiteral(QUORVANE_KEYRING_HELPER), waitSeconds);
}

void keptInKeyringSetting()
{
    SettingsStore store;
    store.WriteSetting(QStringLiteral("Notifications"), QStringLiteral("AppriseInKeyring"),
                       QStringLiteral("1"));
    QVERIFY(store.sync());
}

// The words of the service unit's ExecStart=, as systemd would run them.
QStringList serviceCommand(const QString& folder)
{
    const std::optional<QString> unit = serviceUnitText(QStringLiteral(QUORVANE_BINARY), folder);
    const QRegularExpression execStart(QStringLiteral("^ExecStart=(.*)$"),
                                       QRegularExpression::MultilineOption);
    return unit ? unitCommandWords(execStart.match(*unit).captured(1)) : QStringList();
}

} // namespace

// The Apprise URLs in a real Secret Service keyring on a private bus: what
// the window keeps there, a headless run and a scheduled one read; a keyring
// that cannot start costs a bounded wait and leaves them in the file.
class KeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theKeyringKeepsTheUrls()
    {
        test::PrivateKeyring keyring;
        if (!keyring.problem().isEmpty()) {
            QSKIP(qPrintable(keyring.problem()));
        }
        useBus(keyring.busAddress());
        test::TestFolders folders;
        SecretStore secrets = storeWithHelper();
        QVERIFY(SecretStore::keyringAvailable());
        const SecretsSaved saved = secrets.setAppriseUrls(Urls);
        QCOMPARE(saved.failure, QString());
        QCOMPARE(saved.note, QString());
        QVERIFY(saved.inKeyring);
        QVERIFY(!QFileInfo::exists(secrets.filePath()));
        QCOMPARE(keyring.lookUp(QStringLiteral("AppriseUrls")), Urls.join(QLatin1Char('\n')));
        const SecretsRead read = secrets.readAppriseUrls(true);
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.urls, Urls);

        QVERIFY(secrets.setAppriseUrls({}).failure.isEmpty());
        QCOMPARE(keyring.lookUp(QStringLiteral("AppriseUrls")), QString());
        QCOMPARE(secrets.appriseUrls(), QStringList());
    }

    // A search without a window, started as --batch and as the schedule's
    // service unit runs it, reads the URLs from the keyring and sends.
    void unattendedRunsSendThroughTheKeyring_data()
    {
        QTest::addColumn<bool>("asTheUnitRunsIt");
        QTest::newRow("--batch") << false;
        QTest::newRow("the service unit's command line") << true;
    }

    void unattendedRunsSendThroughTheKeyring()
    {
        QFETCH(bool, asTheUnitRunsIt);
        test::PrivateKeyring keyring;
        if (!keyring.problem().isEmpty()) {
            QSKIP(qPrintable(keyring.problem()));
        }
        useBus(keyring.busAddress());
        test::TestFolders folders;
        test::HttpReceiver receiver;
        const QString url = QStringLiteral("json://127.0.0.1:%1/token-of-the-hook").arg(receiver.port());
        QVERIFY(storeWithHelper().setAppriseUrls({url}).inKeyring);
        keptInKeyringSetting();
        MissedRuns(folders.work()).record(); // something to tell

        QProcess run;
        run.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        if (asTheUnitRunsIt) {
            const QStringList words = serviceCommand(folders.work());
            QVERIFY(words.size() > 1);
            run.setWorkingDirectory(QDir::rootPath());
            run.start(words.first(), words.mid(1) << QStringLiteral("--verbose"));
        } else {
            test::startBatch(run, QStringLiteral(QUORVANE_BINARY), folders.work(),
                             {QStringLiteral("--verbose")});
        }
        const test::ChildOutcome outcome = test::awaitChild(run, 90000);
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral("Notifications: Apprise sent to json://****.")),
                 qPrintable(outcome.errorOutput));
        QVERIFY2(!outcome.errorOutput.contains(QStringLiteral("token-of-the-hook")),
                 qPrintable(outcome.errorOutput));
        QCOMPARE(receiver.bodies().size(), 1);
        const QJsonObject posted = QJsonDocument::fromJson(receiver.bodies().first()).object();
        QCOMPARE(posted.value("title").toString(), QStringLiteral("Quorvane: searches were missed"));
    }

    void aKeyringThatCannotStart_data()
    {
        QTest::addColumn<QByteArray>("serviceProgram");
        QTest::newRow("its program fails") << QByteArray("exit 1");
        QTest::newRow("it never answers") << QByteArray("exec sleep 15");
    }

    // Listed on the bus, yet nothing takes the name: saving waits no longer
    // than its limit, then keeps the URLs in the owner-only file and says
    // so; a run that expects them in the keyring says it could not read them.
    void aKeyringThatCannotStart()
    {
        QFETCH(QByteArray, serviceProgram);
        QTemporaryDir services;
        test::PrivateBus bus(test::writeDeadSecretsService(services.path(), serviceProgram), 14000);
        if (!bus.isRunning()) {
            QSKIP("dbus-daemon could not be started (Debian's package dbus-daemon)");
        }
        useBus(bus.address());
        test::TestFolders folders;
        SecretStore secrets = storeWithHelper(2);
        QVERIFY(SecretStore::keyringAvailable());
        QElapsedTimer clock;
        clock.start();
        const SecretsSaved saved = secrets.setAppriseUrls(Urls);
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(saved.failure, QString());
        QVERIFY(!saved.inKeyring);
        QVERIFY2(
            saved.note.startsWith(QStringLiteral("The desktop's keyring could not keep the Apprise URLs (")),
            qPrintable(saved.note));
        QVERIFY(saved.note.endsWith(
            QStringLiteral("they were kept in %1, which only you can read.").arg(secrets.filePath())));
        QCOMPARE(modeBits(secrets.filePath()), mode_t(0600));
        QCOMPARE(secrets.appriseUrls(), Urls);

        QVERIFY(QFile::remove(secrets.filePath()));
        keptInKeyringSetting();
        MissedRuns(folders.work()).record();
        const test::ChildOutcome outcome = test::runBatchChild(QStringLiteral(QUORVANE_BINARY),
                                                               folders.work(), {QStringLiteral("--verbose")});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral(
                     "Quorvane: The Apprise notification was not sent: its URLs could not be read (the "
                     "desktop's keyring could not be read: ")),
                 qPrintable(outcome.errorOutput));
        QCOMPARE(MissedRuns(folders.work()).unsent().size(), 1);
    }
};

QTEST_GUILESS_MAIN(KeyringTest)
#include "KeyringTest.moc"
