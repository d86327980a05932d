#include "WindowHarness.h"
#include "schedule/ScheduleUnits.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;

namespace {

// Stands in for systemctl: keeps each call's arguments a line in
// $SYSTEMCTL_LOG and answers is-system-running with $SYSTEMCTL_STATE.
const char StandInSystemctl[] = R"(#!/bin/sh
printf '%s\n' "$*" >> "$SYSTEMCTL_LOG"
if [ "$2" = is-system-running ]; then
    echo "$SYSTEMCTL_STATE"
    [ "$SYSTEMCTL_STATE" = running ]
fi
)";

// Works as a user would, picking a choice and applying it. QPushButton::click() runs directly
// connected slots before it returns, so callers read the labels straight afterwards.
void choose(QDialog& dialog, const QString& choice)
{
    dialog.findChild<QRadioButton*>(choice)->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("scheduleApply"))->click();
}

QString textOf(QDialog& dialog, const QString& label)
{
    return dialog.findChild<QLabel*>(label)->text();
}

} // namespace

// Tools > Schedule... with a stand-in systemctl first on PATH.
class ScheduleDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::WindowHarness> m_harness;
    QByteArray m_path;
    QString m_log;
    // Usable only between init and cleanup, while m_harness is set.
    test::WindowHarness& h() { return *m_harness; }

    QString timerPath()
    {
        return h().folders().configHome() + QStringLiteral("/systemd/user/") + QLatin1String(TimerUnitName);
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<test::WindowHarness>();
        const QString standIns = h().folders().work() + QStringLiteral("/stand-ins");
        QVERIFY(QDir().mkpath(standIns));
        QFile script(standIns + QStringLiteral("/systemctl"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(StandInSystemctl);
        // Flushes the buffered script to disk before anything can run it.
        script.close();
        // A PATH search passes over files that are not executable, so without this bit a real
        // systemctl further along could be run instead.
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        m_log = h().folders().work() + QStringLiteral("/systemctl.log");
        m_path = qgetenv("PATH");
        qputenv("PATH", standIns.toLocal8Bit() + ':' + m_path);
        qputenv("SYSTEMCTL_LOG", m_log.toLocal8Bit());
    }

    void cleanup()
    {
        // The environment belongs to the whole process, so what init and the tests set is undone
        // before the next test.
        qputenv("PATH", m_path);
        qunsetenv("SYSTEMCTL_LOG");
        qunsetenv("SYSTEMCTL_STATE");
        m_harness.reset();
    }

    void withAUserManagerTheTimerIsInstalledShownAndRemoved()
    {
        qputenv("SYSTEMCTL_STATE", "running");
        h().open();
        // A failing check inside the lambda returns from the lambda only. The failure is still
        // recorded, and the outer QVERIFY looks at what inDialogOf reports.
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSchedule"), [&](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("scheduleDialog"));
            QCOMPARE(textOf(dialog, QStringLiteral("scheduleNow")),
                     QStringLiteral("No search is scheduled."));
            QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("scheduleOff"))->isChecked());
            choose(dialog, QStringLiteral("scheduleWeekly"));
            // Only that something is said is checked here, not its wording.
            QVERIFY(!textOf(dialog, QStringLiteral("scheduleOutcome")).isEmpty());
            QVERIFY(!dialog.findChild<QPlainTextEdit*>(QStringLiteral("crontabLine"))->isVisible());
            QVERIFY(textOf(dialog, QStringLiteral("scheduleNow")).startsWith(u"A search runs weekly"));
        }));
        QVERIFY(QFile::exists(timerPath()));
        QFile log(m_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log holds the arguments of all calls so far. A "disable" call would not satisfy
        // this, since that word does not contain "enable".
        QVERIFY(log.readAll().contains("enable"));

        // Opened again, it shows what is scheduled; Off removes it.
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSchedule"), [&](QDialog& dialog) {
            QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("scheduleWeekly"))->isChecked());
            choose(dialog, QStringLiteral("scheduleOff"));
            QCOMPARE(textOf(dialog, QStringLiteral("scheduleNow")),
                     QStringLiteral("No search is scheduled."));
        }));
        QVERIFY(!QFile::exists(timerPath()));
    }

    void withoutAUserManagerTheCrontabLineIsShownToCopy()
    {
        qputenv("SYSTEMCTL_STATE", "offline");
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSchedule"), [&](QDialog& dialog) {
            QCOMPARE(textOf(dialog, QStringLiteral("scheduleFolder")),
                     QStringLiteral("Scheduled searches run in %1.").arg(QDir::currentPath()));
            choose(dialog, QStringLiteral("scheduleDaily"));
            QVERIFY(textOf(dialog, QStringLiteral("scheduleOutcome"))
                        .startsWith(u"No systemd user manager runs"));
            auto* crontab = dialog.findChild<QPlainTextEdit*>(QStringLiteral("crontabLine"));
            QVERIFY(crontab->isVisible());
            QVERIFY(crontab->isReadOnly());
            const QString line = crontab->toPlainText();
            QVERIFY2(line.startsWith(u"@daily ") && line.contains(u"--batch") &&
                         line.contains(QDir::currentPath()),
                     qPrintable(line));
            // The line is only offered for copying, so the dialog must not claim that a search is
            // scheduled.
            QCOMPARE(textOf(dialog, QStringLiteral("scheduleNow")),
                     QStringLiteral("No search is scheduled."));
            // Plain text keeps a folder name with markup characters from being rendered as rich
            // text, which QLabel's default AutoText could do.
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }));
        QVERIFY(!QFile::exists(timerPath()));
    }
};

QTEST_MAIN(ScheduleDialogTest)
#include "ScheduleDialogTest.moc"
