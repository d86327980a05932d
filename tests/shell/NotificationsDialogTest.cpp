/*
 * Checks what the notifications dialog shows and stores when the process has no session bus
 * address. Each case sets up its own test folders, a SecretStore for the URLs and a SettingsStore
 * for the rest, then builds a dialog on both. Outcomes of a save are read back from the stores
 * rather than from the dialog. saved() runs a save to its end and gives its reason for failing,
 * and shownTexts() gathers what the dialog displays so that it can be searched for secrets.
 */
#include "shell/NotificationsDialog.h"

#include "notify/NotificationSettings.h"
#include "notify/SecretStore.h"
#include "settings/SettingsStore.h"
#include "support/TestFolders.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// Token, host and path are all parts the masked view must leave out; only the scheme may show.
// Cases compare the whole list, so its order counts.
const QStringList KeptUrls = {QStringLiteral("tgram://123456:AAH-bot-token/987"),
                              QStringLiteral("json://hooks.example.org/s3cr3t")};

// Every text the dialog can show: captions, boxes, placeholders, tool tips.
QStringList shownTexts(const QWidget& dialog)
{
    // The title is taken separately because findChildren returns the descendants, not the dialog
    // itself.
    QStringList texts{dialog.windowTitle()};
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Read for every widget, whatever its type, so a secret in a tool tip or accessible name
        // is found as well.
        texts << widget->toolTip() << widget->accessibleName();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts << label->text();
        } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            texts << line->text() << line->placeholderText();
        } else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
            texts << edit->toPlainText() << edit->placeholderText();
        }
    }
    return texts;
}

// What the dialog's save ends in: "" done, else why not.
QString saved(NotificationsDialog& dialog)
{
    // Attached before save(), or a signal sent during the call would be missed.
    QSignalSpy finished(&dialog, &NotificationsDialog::saveFinished);
    dialog.save();
    // save() may finish before it returns, and wait() reports only signals sent while it runs.
    // Without the isEmpty test such a save would cost 15 s and be taken for unfinished.
    if (finished.isEmpty() && !finished.wait(15000)) {
        // Not empty, so a comparison with QString() fails and prints this text instead of passing.
        return QStringLiteral("(the save did not finish)");
    }
    return finished.first().first().toString();
}

} // namespace

class NotificationsDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Holds for the whole process and so for every case; the texts about no keyring service on a
    // session bus depend on it.
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    void keptUrlsAreShownMasked()
    {
        test::TestFolders folders;
        SecretStore secrets;
        // The URLs must be in place before the dialog is built, as its texts are read straight
        // after construction without running the event loop.
        QCOMPARE(secrets.setAppriseUrls(KeptUrls).failure, QString());
        SettingsStore store;
        NotificationsDialog dialog(store, secrets, nullptr);
        const QString all = shownTexts(dialog).join(QLatin1Char('\n'));
        // The second argument prints all gathered texts on failure, which shows where the secret
        // turned up.
        QVERIFY2(!all.contains(QStringLiteral("AAH-bot-token")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("s3cr3t")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("hooks.example.org")), qPrintable(all));
        auto* kept = dialog.findChild<QLabel*>(QStringLiteral("lblKeptUrls"));
        QVERIFY(kept);
        QCOMPARE(kept->text(), QStringLiteral("Kept: tgram://****, json://****"));
        // Plain text keeps the label from reading anything in a kept URL as markup.
        QCOMPARE(kept->textFormat(), Qt::PlainText);
    }

    void savingKeepsSettingsAndSecretsApart()
    {
        test::TestFolders folders;
        SecretStore secrets;
        QCOMPARE(secrets.setAppriseUrls(KeptUrls).failure, QString());
        SettingsStore store;
        NotificationsDialog dialog(store, secrets, nullptr);
        // This box stands for ResultGroup::Removed. New and Returned, also expected below, are on
        // without being touched.
        dialog.findChild<QCheckBox*>(QStringLiteral("chkGroup_gone"))->setChecked(true);
        dialog.findChild<QCheckBox*>(QStringLiteral("chkDesktop"))->setChecked(false);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtMailTo"))
            ->setText(QStringLiteral("watch@example.org"));
        // The blank lines and the spaces around the URL must go, leaving one entry. That entry
        // replaces both kept URLs and is not added to them.
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtNewUrls"))
            ->setPlainText(QStringLiteral("\n  ntfy://new-topic-token  \n"));
        QCOMPARE(saved(dialog), QString());

        QCOMPARE(secrets.appriseUrls(), QStringList{QStringLiteral("ntfy://new-topic-token")});
        // The raw bytes are searched, because loadNotifications would show only the fields it
        // knows and miss a token stored under another key.
        const QByteArray settingsFile = test::fileContents(store.filePath());
        QVERIFY(!settingsFile.contains("new-topic-token"));
        // From here on this variable hides the helper saved(), so the dialog has to be saved
        // before this line.
        const NotificationSettings saved = loadNotifications(store);
        QCOMPARE(saved.groups,
                 (QList<ResultGroup>{ResultGroup::New, ResultGroup::Removed, ResultGroup::Returned}));
        QVERIFY(!saved.desktop);
        QCOMPARE(saved.mailTo, QStringLiteral("watch@example.org"));
    }

    void emptyBoxKeepsTheUrlsAndForgetClearsThem()
    {
        test::TestFolders folders;
        SecretStore secrets;
        QCOMPARE(secrets.setAppriseUrls(KeptUrls).failure, QString());
        SettingsStore store;
        {
            // Nothing is typed or ticked: an empty box means "leave the URLs alone", so clearing
            // them takes the explicit tick further down.
            NotificationsDialog dialog(store, secrets, nullptr);
            QCOMPARE(saved(dialog), QString());
            QCOMPARE(secrets.appriseUrls(), KeptUrls);
        }
        // A new dialog on the same stores, built after the first one is gone, so it starts from
        // what that save left behind.
        NotificationsDialog dialog(store, secrets, nullptr);
        dialog.findChild<QCheckBox*>(QStringLiteral("chkForgetUrls"))->setChecked(true);
        QCOMPARE(saved(dialog), QString());
        QCOMPARE(secrets.appriseUrls(), QStringList());
    }

    // Kept in a keyring this session cannot reach: the dialog says so rather
    // than "None kept", and saving other settings leaves that as it is.
    void urlsInAKeyringOutOfReachAreSaid()
    {
        test::TestFolders folders;
        SecretStore secrets;
        SettingsStore store;
        NotificationSettings settings;
        // Only the note is set and no URL is kept anywhere, which is all the dialog needs to look
        // for a keyring.
        settings.appriseInKeyring = true;
        saveNotifications(store, settings);
        NotificationsDialog dialog(store, secrets, nullptr);
        auto* kept = dialog.findChild<QLabel*>(QStringLiteral("lblKeptUrls"));
        QVERIFY(kept);
        QCOMPARE(kept->text(),
                 QStringLiteral("The kept URLs could not be read: they are kept in the desktop's "
                                "keyring, and no keyring service is on a session bus here."));
        QCOMPARE(saved(dialog), QString());
        // Losing the note here would make later dialogs forget that URLs may still be waiting in
        // the keyring.
        QVERIFY(loadNotifications(store).appriseInKeyring);
    }

    // Settings saved before where the URLs went was noted: they may be in
    // the keyring, so the dialog says so, and saving other settings keeps
    // that unknown; saving URLs notes where they went.
    void urlsMaybeInAKeyringAreSaid()
    {
        test::TestFolders folders;
        SecretStore secrets;
        SettingsStore store;
        // Written directly and not through saveNotifications, so that settings exist without any
        // note of where the URLs are.
        store.WriteSetting(QStringLiteral("Notifications"), QStringLiteral("Groups"), QStringLiteral("new"));
        QVERIFY(store.sync());
        {
            NotificationsDialog dialog(store, secrets, nullptr);
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblKeptUrls"))->text(),
                     QStringLiteral("The kept URLs could not be read: they may be kept in the desktop's "
                                    "keyring, which could not be read: no keyring service is on a session "
                                    "bus here."));
            QCOMPARE(saved(dialog), QString());
            // Saving must not turn "unknown" into a definite place, as this dialog learned nothing
            // new about the keyring.
            QVERIFY(loadNotifications(store).appriseWhereUnknown);
        }
        NotificationsDialog dialog(store, secrets, nullptr);
        // A newly saved URL settles the question: with no bus it is not in the keyring, so both
        // flags end up false.
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtNewUrls"))->setPlainText(KeptUrls.first());
        QCOMPARE(saved(dialog), QString());
        const NotificationSettings settings = loadNotifications(store);
        QVERIFY(!settings.appriseWhereUnknown);
        QVERIFY(!settings.appriseInKeyring);
        QCOMPARE(secrets.appriseUrls(), QStringList{KeptUrls.first()});
    }

    void aHeaderInTheAddressIsRefused()
    {
        test::TestFolders folders;
        SecretStore secrets;
        SettingsStore store;
        NotificationsDialog dialog(store, secrets, nullptr);
        // In a mail, the line break would end the From header and start a Bcc header of its own.
        dialog.findChild<QLineEdit*>(QStringLiteral("txtMailFrom"))
            ->setText(QStringLiteral("a@example.org\nBcc: evil@example.org"));
        QVERIFY(saved(dialog).contains(QStringLiteral("is not a plain e-mail address")));
        // The refusal must come before anything is written: the store still has no sender address.
        QCOMPARE(loadNotifications(store).mailFrom, QString());
    }
};

QTEST_MAIN(NotificationsDialogTest)
#include "NotificationsDialogTest.moc"
