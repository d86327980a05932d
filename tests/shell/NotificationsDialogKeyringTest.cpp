/*
 * Drives the notifications dialog against a secrets service that is listed on a private bus but
 * never answers. The process is pointed at that bus once, before the cases run, and all of them
 * rely on it. One case loads and then saves URLs, and checks that both steps give up after the
 * bound while the event loop keeps turning. The other forgets the URLs and checks the empty file
 * that stands in for a keyring that could not be cleared.
 */
#include "PrivateBus.h"
#include "notify/NotificationSettings.h"
#include "notify/SecretStore.h"
#include "settings/SettingsStore.h"
#include "shell/Dialogs.h"
#include "shell/NotificationsDialog.h"
#include "support/TestFolders.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace qv;

namespace {

// The bound given to SecretStore. The expected texts spell it out as "2 s", so both must change
// together, and it has to stay well under the 8000 ms the cases wait.
constexpr int WaitSeconds = 2;
const QStringList Urls = {QStringLiteral("tgram://123456:AAH-bot-token/987"),
                          QStringLiteral("json://127.0.0.1:9/hook?token=s3cr3t")};

// The mask drops the file type: a regular file of mode 0100600 gives 0600. A failed stat gives 0,
// so a missing file cannot pass a comparison with 0600.
mode_t modeBits(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The build must define QUORVANE_KEYRING_HELPER as a string literal, as QStringLiteral takes
// nothing else.
SecretStore storeWithHelper()
{
    return SecretStore(SecretStore::defaultFilePath(), QStringLiteral(QUORVANE_KEYRING_HELPER), WaitSeconds);
}

// Only the note that the URLs are in the keyring is written, no URL: that is enough to make the
// dialog ask the keyring.
bool noteKeptInKeyring(SettingsStore& store)
{
    NotificationSettings settings;
    settings.appriseInKeyring = true;
    saveNotifications(store, settings);
    return store.sync();
}

// Counts the turns of the event loop: a timer every 100 ms.
class LoopTurns
{
public:
    LoopTurns()
    {
        // The lambda holds this without a context object; the sender is a member, so the
        // connection ends with the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_turns; });
        m_timer.start(100);
        m_clock.start();
    }
    void restart()
    {
        // The timer itself runs on, so the first turn after a restart may come in less than 100
        // ms.
        m_turns = 0;
        m_clock.restart();
    }
    // The timer fired at least half as often as it would on an idle loop.
    bool keptTurning() const { return m_turns * 100 * 2 >= m_clock.elapsed() - 200; }
    QString said() const { return QStringLiteral("%1 turns in %2 ms").arg(m_turns).arg(m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    // For keptTurning, 2000 ms need 9 turns: 9 * 200 = 1800 meets 2000 - 200, while 8 turns give
    // 1600 and fail. Spans up to 200 ms pass without a turn.
    qint64 m_turns = 0;
};

} // namespace

// Tools > Notifications with a secrets service the bus lists but that never
// answers: the dialog reads and saves in the background, the window keeps
// turning, and after the bound the URLs land in the owner-only file.
class NotificationsDialogKeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_services.isValid());
        m_bus = std::make_unique<test::PrivateBus>(
            test::writeDeadSecretsService(m_services.path(), "exec sleep 30"), 25000);
        if (!m_bus->isRunning()) {
            // A skip in initTestCase skips every case of the class, not just this method.
            QSKIP("dbus-daemon could not be started (Debian's package dbus-daemon)");
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toLocal8Bit());
        // Being listed on the bus is enough to count as available; without that the cases would
        // not reach the wait they are about.
        QVERIFY(SecretStore::keyringAvailable());
        Dialogs::scriptAnswers(true);
    }

    void init() { Dialogs::clearLog(); }

    void theWindowTurnsWhileTheKeyringDoesNot()
    {
        test::TestFolders folders;
        SecretStore secrets = storeWithHelper();
        SettingsStore store;
        QVERIFY(noteKeptInKeyring(store));

        // Started before the dialog is built, so a read that blocked in the constructor would
        // count against the turns too.
        LoopTurns turns;
        NotificationsDialog dialog(store, secrets, nullptr);
        dialog.show();
        auto* kept = dialog.findChild<QLabel*>(QStringLiteral("lblKeptUrls"));
        QVERIFY(kept);
        // No event loop has been run by this case yet, so the constructor must have returned with
        // the read still pending.
        QCOMPARE(kept->text(), QStringLiteral("Reading the keyring..."));
        QTRY_VERIFY_WITH_TIMEOUT(kept->text() != QStringLiteral("Reading the keyring..."), 8000);
        QVERIFY2(turns.keptTurning(), qPrintable(turns.said()));
        QCOMPARE(kept->text(),
                 QStringLiteral("The kept URLs could not be read: the desktop's keyring could not "
                                "be read: it did not answer within 2 s."));

        dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtNewUrls"))
            ->setPlainText(Urls.join(QLatin1Char('\n')));
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("lblSaveStatus"));
        QVERIFY(status);
        // Counts the save by itself; good turns during the read must not make up for a save that
        // blocks.
        turns.restart();
        // click() runs the connected slots before it returns, so the status can be compared at
        // once, with the save still under way.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(status->text(), QStringLiteral("Saving the Apprise URLs..."));
        dialog.reject(); // not while saving
        QVERIFY(dialog.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 8000);
        QVERIFY2(turns.keptTurning(), qPrintable(turns.said()));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Dialogs::shownMessages(),
                 QStringList{QStringLiteral("Quorvane: The desktop's keyring could not keep the Apprise URLs "
                                            "(it did not answer within 2 s); they were kept in %1, which "
                                            "only you can read.")
                                 .arg(secrets.filePath())});
        QCOMPARE(modeBits(secrets.filePath()), mode_t(0600));
        // The service still does not answer, so these URLs can only have come from the file.
        QCOMPARE(secrets.readAppriseUrls().urls, Urls);
        QVERIFY(!loadNotifications(store).appriseInKeyring);
    }

    // Forget with a keyring that cannot be cleared: the empty file takes
    // the place of what the keyring still holds, and the message says so.
    void forgettingSaysTheKeyringKeepsItsCopy()
    {
        test::TestFolders folders;
        SecretStore secrets = storeWithHelper();
        SettingsStore store;
        QVERIFY(noteKeptInKeyring(store));
        NotificationsDialog dialog(store, secrets, nullptr);
        dialog.findChild<QCheckBox*>(QStringLiteral("chkForgetUrls"))->setChecked(true);
        QSignalSpy finished(&dialog, &NotificationsDialog::saveFinished);
        dialog.save();
        // wait() sees only signals sent while it runs, so this also requires save() to return
        // before the save is finished.
        QVERIFY(finished.wait(8000));
        // A keyring that could not be cleared is no failure of the save: the reason stays empty
        // and savedNote() carries the message.
        QCOMPARE(finished.first().first().toString(), QString());
        QCOMPARE(
            dialog.savedNote(),
            QStringLiteral("The desktop's keyring could not be cleared (it did not answer within 2 s): the "
                           "Apprise URLs it still holds are no longer used, as the empty file %1 takes "
                           "their place.")
                .arg(secrets.filePath()));
        QCOMPARE(test::fileContents(secrets.filePath()), QByteArray());
        // Proves that the file exists, since modeBits gives 0 for a missing one.
        QCOMPARE(modeBits(secrets.filePath()), mode_t(0600));
        const SecretsRead read = secrets.readAppriseUrls(true);
        // No problem together with no URLs tells a deliberate "nothing kept" from a read that
        // failed.
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.urls, QStringList());
        QVERIFY(!loadNotifications(store).appriseInKeyring);
    }

private:
    // Declared before m_bus so that it is destroyed after it: the folder with the service's files
    // outlives the bus that uses them.
    QTemporaryDir m_services;
    std::unique_ptr<test::PrivateBus> m_bus;
};

QTEST_MAIN(NotificationsDialogKeyringTest)
#include "NotificationsDialogKeyringTest.moc"
