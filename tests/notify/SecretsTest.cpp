/*
 * Checks how notification URLs are stored, that they stay out of the settings file, and how they
 * are masked for display. The first step takes the session bus out of the environment, so the
 * storage cases run against the file fallback. These cases build their TestFolders before any
 * store, and where they read something back they do so through a newly built store. The masking
 * case is table driven and needs no folders.
 */
#include "notify/NotificationSettings.h"
#include "notify/SecretMask.h"
#include "notify/SecretStore.h"
#include "settings/SettingsStore.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

using namespace qv;

namespace {

// One secret sits in the host part, the other in the query. theSettingsFileHoldsNoSecret searches
// for pieces of both, so a change here needs the same change there.
const QStringList Urls = {QStringLiteral("tgram://123456:AAH-bot-token/987"),
                          QStringLiteral("json://127.0.0.1:9/hook?token=s3cr3t")};

// Gives 0 when stat fails, so a missing file cannot match 0600. The mask drops the file type:
// 0100600 becomes 0600.
mode_t modeBits(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

class SecretsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no desktop, so no keyring
        // When initTestCase fails, Qt Test runs none of the cases, so none can reach a real
        // keyring.
        QVERIFY(!SecretStore::keyringAvailable());
    }

    void withoutAKeyringTheUrlsGoToAnOwnerOnlyFile()
    {
        test::TestFolders folders;
        SecretStore secrets;
        QCOMPARE(secrets.filePath(), folders.configHome() + QStringLiteral("/Quorvane/Quorvane.secrets"));
        QCOMPARE(secrets.whereKept(), secrets.filePath());
        QCOMPARE(secrets.setAppriseUrls(Urls).failure, QString());
        QCOMPARE(modeBits(secrets.filePath()), mode_t(0600));
        // A second object, so the list cannot come from members of `secrets`.
        QCOMPARE(SecretStore().appriseUrls(), Urls);

        // Storing an empty list must replace the two URLs, not leave them behind.
        QCOMPARE(secrets.setAppriseUrls({}).failure, QString());
        QCOMPARE(SecretStore().appriseUrls(), QStringList());
    }

    void anOpenFileIsMadeOwnerOnly()
    {
        test::TestFolders folders;
        SecretStore secrets;
        QVERIFY(QDir().mkpath(QFileInfo(secrets.filePath()).absolutePath()));
        QFile old(secrets.filePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // chmod sets the mode whatever the umask was. A mode given at creation does nothing for an
        // existing file, so this one has to be tightened.
        QVERIFY(::chmod(QFile::encodeName(secrets.filePath()).constData(), 0644) == 0);
        QCOMPARE(secrets.setAppriseUrls(Urls).failure, QString());
        QCOMPARE(modeBits(secrets.filePath()), mode_t(0600));
    }

    void theSettingsFileHoldsNoSecret()
    {
        test::TestFolders folders;
        QCOMPARE(SecretStore().setAppriseUrls(Urls).failure, QString());
        NotificationSettings settings;
        settings.groups = {ResultGroup::New, ResultGroup::Removed, ResultGroup::Returned};
        settings.mailTo = QStringLiteral("watch@example.org");
        settings.command = QStringLiteral("notify-me --json");
        settings.timeLimitSeconds = 12;
        {
            // The scope ends the writing store before the file is read.
            SettingsStore store;
            saveNotifications(store, settings);
            QVERIFY(store.sync());
        }
        const QByteArray file = test::fileContents(SettingsStore::defaultFilePath());
        // Proves the section was written; otherwise the two checks below would pass on an empty
        // file.
        QVERIFY(file.contains("[Notifications]"));
        QVERIFY(!file.contains("bot-token"));
        QVERIFY(!file.contains("s3cr3t"));

        SettingsStore store;
        const NotificationSettings loaded = loadNotifications(store);
        QCOMPARE(loaded.groups, settings.groups);
        QCOMPARE(loaded.mailTo, settings.mailTo);
        QCOMPARE(loaded.command, settings.command);
        QCOMPARE(loaded.timeLimitSeconds, 12);
    }

    void unreadableValuesKeepTheDefaults()
    {
        test::TestFolders folders;
        {
            SettingsStore store;
            store.WriteSetting(QStringLiteral("Notifications"), "TimeLimit", "forever");
            store.WriteSetting(QStringLiteral("Notifications"), "Groups", "new everything");
            QVERIFY(store.sync());
        }
        SettingsStore store;
        const NotificationSettings loaded = loadNotifications(store);
        QCOMPARE(loaded.timeLimitSeconds, NotificationSettings::DefaultTimeLimit);
        QCOMPARE(loaded.groups, QList<ResultGroup>{ResultGroup::New});
        // Never written above, so this is the default.
        QVERIFY(loaded.desktop);
    }

    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("masked");
        QTest::newRow("a token in the host") << Urls[0] << "tgram://****";
        QTest::newRow("a token in the query") << Urls[1] << "json://****";
        // With no scheme to keep, the whole text is masked, host included.
        QTest::newRow("no scheme") << "hooks.example.org/abc"
                                   << "****";
        QTest::newRow("blanks around") << "  mailto://user:pw@example.org "
                                       << "mailto://****";
    }

    void secretsAreMasked()
    {
        QFETCH(QString, secret);
        QFETCH(QString, masked);
        QCOMPARE(maskSecret(secret), masked);
    }
};

QTEST_GUILESS_MAIN(SecretsTest)
#include "SecretsTest.moc"
