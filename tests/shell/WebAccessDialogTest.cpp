/*
 * Drives the modal web access dialog of a real main window and checks which choices reach the
 * settings file. The tests open the window, change the named widgets inside the callback of
 * inDialogOf, and press OK or Cancel there. What was stored is then read through a new
 * SettingsStore, while settingsText() serves to check whether a section was written at all.
 * Messages do not wait for a user but are logged by Dialogs, so a refusal or a failed save is
 * checked after the dialog is done.
 */
#include "WindowHarness.h"
#include "settings/WebAccessSettings.h"
#include "shell/Dialogs.h"
#include "sources/PagesFoundBefore.h"
#include "support/httpweb/TestCertificates.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace qv;

namespace {

// Returns after the button's slots have run, so a test can check at once whether the dialog closed
// or stayed open.
void press(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("webAccessButtons"))->button(which)->click();
}

// A file that cannot be opened reads as empty, so a check that a section is absent also holds when
// nothing was ever saved.
QString settingsText()
{
    QFile file(SettingsStore::defaultFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Tools > Web Access... driven as a user drives it; what OK writes is read
// back by a store of its own, as the next run reads it.
class WebAccessDialogTest : public QObject
{
    Q_OBJECT

private:
    // Replaced for each test by init() and dropped by cleanup(), so h() may be used only in
    // between.
    std::unique_ptr<test::WindowHarness> m_harness;
    test::WindowHarness& h() { return *m_harness; }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<test::WindowHarness>(); }
    void cleanup() { m_harness.reset(); }

    void okWritesTheChoicesAndAnUnsetNumberShowsTheModesDefault()
    {
        // OK refuses a CA file that holds no certificate, so a real one is made for this test.
        test::TestCertificates certificates;
        QVERIFY2(certificates.make(), qPrintable(certificates.error()));
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("webAccessDialog"));
            auto* connections = dialog.findChild<QSpinBox*>(QStringLiteral("connectionsSpin"));
            // Zero stands for unset. The box then shows the default of the mode ticked at that
            // moment, 1 for the classic web and 10 for the modern one, and follows the tick before
            // OK is pressed.
            QCOMPARE(connections->value(), 0);
            QCOMPARE(connections->text(), QStringLiteral("Default (1)"));
            dialog.findChild<QCheckBox*>(QStringLiteral("modernWebCheck"))->setChecked(true);
            QCOMPARE(connections->text(), QStringLiteral("Default (10)"));
            // Queued before the click, because Browse takes its file name from this queue instead
            // of asking a user.
            Dialogs::queueFileName(certificates.caFile());
            dialog.findChild<QPushButton*>(QStringLiteral("caFileBrowse"))->click();
            connections->setValue(5);
            press(dialog, QDialogButtonBox::Ok);
            QVERIFY(!dialog.isVisible());
        }));
        QVERIFY(Dialogs::shownMessages().isEmpty());
        h().restart(); // closing the window saves the rest of the settings around them
        {
            SettingsStore fresh;
            const WebAccessSettings stored = loadWebAccess(fresh);
            QVERIFY(stored.modernWeb);
            QCOMPARE(stored.extraCaFile, certificates.caFile());
            QCOMPARE(stored.connections, 5);
        }

        // Opened again, it shows what it wrote; back to unset, the number is gone.
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            auto* connections = dialog.findChild<QSpinBox*>(QStringLiteral("connectionsSpin"));
            QCOMPARE(connections->value(), 5);
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("caFileEntry"))->text(),
                     certificates.caFile());
            connections->setValue(0);
            QCOMPARE(connections->text(), QStringLiteral("Default (10)"));
            press(dialog, QDialogButtonBox::Ok);
        }));
        SettingsStore fresh;
        QCOMPARE(loadWebAccess(fresh).connections, 0);
        // The stored number is 0 again, and effectiveConnections() turns that into the default of
        // the modern web, which is still on.
        QCOMPARE(loadWebAccess(fresh).effectiveConnections(), WebAccessSettings::ModernDefaultConnections);
    }

    // The built-in source's switch: on until turned off, and only to be
    // changed while the modern web is ticked; OK writes it to its own section.
    void pagesFoundBeforeIsSwitchedOnTheModernWebOnly()
    {
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            auto* modern = dialog.findChild<QCheckBox*>(QStringLiteral("modernWebCheck"));
            auto* found = dialog.findChild<QCheckBox*>(QStringLiteral("pagesFoundBeforeCheck"));
            // Ticked though it cannot be changed: the classic web disables the switch but does not
            // clear it.
            QVERIFY(found->isChecked());
            QVERIFY(!found->isEnabled());
            modern->setChecked(true);
            QVERIFY(found->isEnabled());
            found->setChecked(false);
            press(dialog, QDialogButtonBox::Ok);
        }));
        {
            SettingsStore fresh;
            QVERIFY(!loadPagesFoundBefore(fresh));
            QVERIFY(loadWebAccess(fresh).modernWeb);
        }
        // Checks the raw text, since a loaded value alone would not tell in which section it was
        // written.
        QVERIFY(settingsText().contains(QStringLiteral("[PagesFoundBefore]")));
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            auto* found = dialog.findChild<QCheckBox*>(QStringLiteral("pagesFoundBeforeCheck"));
            QVERIFY(!found->isChecked());
            // The modern web was stored as on, so the switch can be changed as soon as the dialog
            // opens.
            QVERIFY(found->isEnabled());
            found->setChecked(true);
            press(dialog, QDialogButtonBox::Ok);
        }));
        SettingsStore fresh;
        QVERIFY(loadPagesFoundBefore(fresh));
    }

    // Two inputs are changed first, so Cancel has something to drop. Neither section may appear in
    // the file, not even with default values.
    void cancelWritesNothing()
    {
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            dialog.findChild<QCheckBox*>(QStringLiteral("modernWebCheck"))->setChecked(true);
            dialog.findChild<QSpinBox*>(QStringLiteral("connectionsSpin"))->setValue(3);
            press(dialog, QDialogButtonBox::Cancel);
            QVERIFY(!dialog.isVisible());
        }));
        QVERIFY(!settingsText().contains(QStringLiteral("[WebAccess]")));
        QVERIFY(!settingsText().contains(QStringLiteral("[PagesFoundBefore]")));
        SettingsStore fresh;
        QVERIFY(!loadWebAccess(fresh).modernWeb);
    }

    void okSaysWhenTheSettingsCannotBeWritten()
    {
        // A plain file where the settings folder should be.
        QFile blocker(h().folders().configHome() + QStringLiteral("/Quorvane"));
        // Opening it for writing creates the file. It can stay empty: its name alone keeps a
        // folder of that name from being made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            dialog.findChild<QCheckBox*>(QStringLiteral("modernWebCheck"))->setChecked(true);
            press(dialog, QDialogButtonBox::Ok);
            // Unlike a refused CA file, a failed save does not hold the dialog open; the message
            // comes and the dialog closes.
            QVERIFY(!dialog.isVisible());
        }));
        QCOMPARE(Dialogs::shownMessages(),
                 QStringList{QStringLiteral("Quorvane: The settings could not be saved to %1.")
                                 .arg(SettingsStore::defaultFilePath())});
        // This run's next search still goes by what was chosen.
        QVERIFY(loadWebAccess(h().program().store()).modernWeb);
    }

    void aCaFileThatIsNoCertificateIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("reason");
        const QString noCertificate = QStringLiteral("holds no PEM certificate");
        QTest::newRow("text") << QByteArray("not a certificate\n") << true << noCertificate;
        // The PEM markers are in place but what they enclose is no certificate, so finding the
        // markers must not be enough.
        QTest::newRow("broken PEM") << QByteArray(
                                           "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")
                                    << true << noCertificate;
        // Has a reason of its own, so the user can tell a wrong path from a wrong file.
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("cannot be read");
    }

    void aCaFileThatIsNoCertificateIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, reason);
        h().open();
        // The space and the star belong to the file's name and must come back unchanged in the
        // message.
        const QString path = h().folders().work() + QStringLiteral("/ca *.pem");
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("caFileEntry"))->setText(path);
            press(dialog, QDialogButtonBox::Ok);
            // Stays open so that the path can be corrected.
            QVERIFY(dialog.isVisible());
        }));
        QCOMPARE(Dialogs::shownMessages(),
                 QStringList{QStringLiteral("Quorvane: The extra CA certificate file cannot be used: the CA "
                                            "certificate file \"%1\" %2.")
                                 .arg(path, reason)});
        // The check comes before any writing: not one of the dialog's other settings is saved
        // either.
        QVERIFY(!settingsText().contains(QStringLiteral("[WebAccess]")));
    }

    void everyInputIsNamedAndEveryTextPlain()
    {
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuWebAccess"), [&](QDialog& dialog) {
            QVERIFY(dialog.isModal());
            // These inputs need an accessible name for screen readers; the object name passed
            // along tells which one lacks it.
            for (const QString& input : {QStringLiteral("caFileEntry"), QStringLiteral("connectionsSpin")}) {
                auto* widget = dialog.findChild<QWidget*>(input);
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(input));
            }
            // Plain text keeps tags in a shown value from being rendered.
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }));
    }
};

QTEST_MAIN(WebAccessDialogTest)
#include "WebAccessDialogTest.moc"
