/*
 * Runs the real program as a child process with --schedule and checks its exit code, its two
 * output streams, the unit files it writes and the systemctl calls it makes. For most tests init()
 * puts a shell script named systemctl first on the child's PATH; the script is steered by
 * environment variables and logs its calls to a file the tests read back. A test therefore changes
 * m_environment before it calls runSchedule(). One test drops the script and talks to a private
 * systemd user manager instead. Across the tests exit code 0 means done, 1 not scheduled as asked,
 * and 2 arguments refused.
 */
#include "schedule/ScheduleUnits.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace qv;
using qv::test::ChildOutcome;

namespace {

// Stands in for systemctl: keeps each call's arguments a line in
// $SYSTEMCTL_LOG, answers is-system-running with $SYSTEMCTL_STATE, says it
// loaded a unit from $SYSTEMCTL_LOADS_FROM (none when that is empty), and
// fails the command named in $SYSTEMCTL_FAIL.
const char StandInSystemctl[] = R"(#!/bin/sh
printf '%s\n' "$*" >> "$SYSTEMCTL_LOG"
if [ "$2" = show ]; then
    for unit; do :; done
    [ -n "$SYSTEMCTL_LOADS_FROM" ] && echo "$SYSTEMCTL_LOADS_FROM/$unit"
    exit 0
fi
if [ "$2" = "$SYSTEMCTL_FAIL" ]; then
    echo "Failed to $2 unit: Access denied" >&2
    exit 1
fi
if [ "$2" = is-system-running ]; then
    echo "$SYSTEMCTL_STATE"
    [ "$SYSTEMCTL_STATE" = running ]
fi
)";

// Gives 0 when the path cannot be read, so a missing unit fails a comparison with 0644 instead of
// passing unnoticed. The mask 07777 drops the file type and keeps the permission bits with
// set-user-ID, set-group-ID and sticky.
mode_t modeBits(const QString& path)
{
    // The word struct is needed here because stat is also the name of the function called below.
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The two questions that end a successful scheduling, timer before service. Each entry is one log
// line, since the script joins a call's arguments with spaces.
const QStringList LoadedUnitsAsked = {
    QStringLiteral("--user show --property=FragmentPath --value quorvane-search.timer"),
    QStringLiteral("--user show --property=FragmentPath --value quorvane-search.service")};

// A file that cannot be opened reads as empty text, which lets systemctlCalls() give an empty list
// when no call was ever logged.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class ScheduleCommandTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestFolders> m_folders;
    QString m_standIns;
    QString m_log;
    // What the child sees as its environment. It is built anew in init(), so a variable changed by
    // one test does not reach the next.
    QProcessEnvironment m_environment;

    // systemd's user manager looks for a user's own units in systemd/user below XDG_CONFIG_HOME.
    QString unitFolder() const { return m_folders->configHome() + QStringLiteral("/systemd/user"); }
    QString timerPath() const { return unitFolder() + QLatin1Char('/') + QLatin1String(TimerUnitName); }
    QString servicePath() const { return unitFolder() + QLatin1Char('/') + QLatin1String(ServiceUnitName); }

    QStringList systemctlCalls() const
    {
        // The log ends with a line break, so splitting "a\nb\n" gives "a", "b" and an empty
        // string; the empty one is removed to leave one entry per call.
        QStringList calls = readText(m_log).split(QLatin1Char('\n'));
        calls.removeAll(QString());
        return calls;
    }

    ChildOutcome runSchedule(const QStringList& arguments, bool openUmask = false)
    {
        QProcess process;
        if (openUmask) {
            // The modifier runs in the child between fork and exec, so the test process keeps its
            // own umask.
            process.setChildProcessModifier([] { ::umask(0); });
        }
        // Relative --folder arguments are expected to be resolved against this folder, which is
        // why the tests compare with paths below work().
        process.setWorkingDirectory(m_folders->work());
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral(QUORVANE_BINARY), QStringList{QStringLiteral("--schedule")} + arguments);
        return test::awaitChild(process);
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<test::TestFolders>();
        m_standIns = m_folders->work() + QStringLiteral("/stand-ins");
        QVERIFY(QDir().mkpath(m_standIns));
        QFile script(m_standIns + QStringLiteral("/systemctl"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(StandInSystemctl);
        script.close();
        // A newly written file has no execute permission, and without it the search along PATH
        // would pass over the script.
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        m_log = m_folders->work() + QStringLiteral("/systemctl.log");
        m_environment = QProcessEnvironment::systemEnvironment();
        // The script's folder comes first so that it is found before a real systemctl in /usr/bin
        // or /bin.
        m_environment.insert(QStringLiteral("PATH"), m_standIns + QStringLiteral(":/usr/bin:/bin"));
        m_environment.insert(QStringLiteral("SYSTEMCTL_LOG"), m_log);
        m_environment.insert(QStringLiteral("SYSTEMCTL_STATE"), QStringLiteral("running"));
        // By default the script claims to have loaded the units from the very folder they are
        // written to, which is the answer that counts as success.
        m_environment.insert(QStringLiteral("SYSTEMCTL_LOADS_FROM"), unitFolder());
    }

    void cleanup() { m_folders.reset(); }

    // Set, show, replace, remove: the units, what systemctl was asked, and
    // what the user is told at each step.
    void installShowReplaceRemove()
    {
        // The name holds spaces, a percent sign and single quotes, which all have a meaning in a
        // unit file; reading the folder back with serviceFolder() shows that they were escaped.
        const QString folder = m_folders->work() + QStringLiteral("/trade names 100% 'x'");
        ChildOutcome outcome = runSchedule(
            {QStringLiteral("daily"), QStringLiteral("--folder"), QStringLiteral("trade names 100% 'x'")});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.output, QStringLiteral("A search now runs daily in %1.\n").arg(folder));
        // The order matters: the manager must be known to run before anything is written, must
        // reload to see the new units before it can enable the timer, and can tell what it loaded
        // only after that.
        QCOMPARE(systemctlCalls(), (QStringList{QStringLiteral("--user is-system-running"),
                                                QStringLiteral("--user daemon-reload"),
                                                QStringLiteral("--user enable --now quorvane-search.timer")} +
                                    LoadedUnitsAsked));
        QCOMPARE(timerCalendar(readText(timerPath())), QStringLiteral("daily"));
        QCOMPARE(serviceFolder(readText(servicePath())), folder);
        QVERIFY(readText(servicePath())
                    .contains(QStringLiteral("ExecStart=") + QStringLiteral(QUORVANE_BINARY) +
                              QStringLiteral(" --batch --folder ")));

        outcome = runSchedule({});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.output,
                 QStringLiteral("A search runs daily in %1 (%2).\n").arg(folder, timerPath()));

        // The script appends to its log, so the log is deleted before a step whose calls are
        // looked at on their own.
        QFile::remove(m_log);
        outcome = runSchedule({QStringLiteral("weekly")});
        QCOMPARE(outcome.exitCode, 0);
        // Without --folder the search goes to the program's data folder; the folder of the
        // schedule being replaced is not carried over.
        const QString dataFolder = m_folders->dataHome() + QStringLiteral("/Quorvane");
        QCOMPARE(outcome.output,
                 QStringLiteral("A search now runs weekly in %1. It replaces the one that ran "
                                "daily in %2.\n")
                     .arg(dataFolder, folder));
        // Compares just the last three calls: a timer that is already there is restarted to take
        // up its new calendar, then the loaded units are asked for again.
        QCOMPARE(systemctlCalls().mid(systemctlCalls().size() - 3),
                 QStringList{QStringLiteral("--user restart quorvane-search.timer")} + LoadedUnitsAsked);
        QCOMPARE(serviceFolder(readText(servicePath())), dataFolder);

        QFile::remove(m_log);
        outcome = runSchedule({QStringLiteral("off")});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(
            outcome.output,
            QStringLiteral("The search that ran weekly in %1 is no longer scheduled.\n").arg(dataFolder));
        // The timer is disabled first and the reload comes last, so that the manager forgets the
        // removed units. Nothing is left to ask about, so no show calls follow.
        QCOMPARE(systemctlCalls(), (QStringList{QStringLiteral("--user is-system-running"),
                                                QStringLiteral("--user disable --now quorvane-search.timer"),
                                                QStringLiteral("--user daemon-reload")}));
        QVERIFY(!QFileInfo::exists(timerPath()));
        QVERIFY(!QFileInfo::exists(servicePath()));

        outcome = runSchedule({});
        QCOMPARE(outcome.output, QStringLiteral("No search is scheduled.\n"));
        // Turning off a schedule that does not exist succeeds, so the command can be repeated.
        outcome = runSchedule({QStringLiteral("off")});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.output, QStringLiteral("No search was scheduled.\n"));
    }

    void withoutUserManager_data()
    {
        // Both rows must end alike: a systemctl that answers "offline" and a PATH on which none
        // can be found.
        QTest::addColumn<bool>("systemctlOnPath");
        QTest::newRow("systemctl says offline") << true;
        QTest::newRow("no systemctl at all") << false;
    }

    // Nothing is written; the crontab line alone is on standard output, so
    // it can be piped into crontab.
    void withoutUserManager()
    {
        QFETCH(bool, systemctlOnPath);
        m_environment.insert(QStringLiteral("SYSTEMCTL_STATE"), QStringLiteral("offline"));
        if (!systemctlOnPath) {
            // This folder is never created, so neither the script nor a real systemctl is found,
            // and the log stays empty.
            m_environment.insert(QStringLiteral("PATH"), m_folders->work() + QStringLiteral("/nothing here"));
        }
        const ChildOutcome outcome =
            runSchedule({QStringLiteral("hourly"), QStringLiteral("--folder"), QStringLiteral("my watch")});
        QCOMPARE(outcome.exitCode, 1);
        // The relative folder is made absolute, as cron does not start in the folder the user
        // typed the command in, and quoted because of its space.
        QCOMPARE(outcome.output, QStringLiteral("@hourly %1 --batch --folder '%2/my watch'\n")
                                     .arg(QStringLiteral(QUORVANE_BINARY), m_folders->work()));
        QVERIFY(outcome.errorOutput.startsWith(QStringLiteral("No systemd user manager runs here")));
        QVERIFY(!QFileInfo::exists(unitFolder()));
        QCOMPARE(systemctlCalls(),
                 systemctlOnPath ? QStringList{QStringLiteral("--user is-system-running")} : QStringList{});
    }

    // Only a line that cron takes is printed: Debian's crontab checks it.
    void theCrontabLineFitsCron_data()
    {
        QTest::addColumn<int>("overLimit");
        QTest::newRow("at cron's limit") << 0;
        QTest::newRow("one byte over") << 1;
    }

    void theCrontabLineFitsCron()
    {
        QFETCH(int, overLimit);
        // Looked up before the rows part ways, so without crontab the refused length is skipped as
        // well.
        if (QStandardPaths::findExecutable(QStringLiteral("crontab")).isEmpty()) {
            QSKIP("crontab is not installed (Debian's package cron)");
        }
        m_environment.insert(QStringLiteral("SYSTEMCTL_STATE"), QStringLiteral("offline"));
        // The part of the command ahead of the folder's own characters. It holds no quotes,
        // because the folder built below is made of characters that need none.
        const QString before = QStringLiteral(QUORVANE_BINARY) + QStringLiteral(" --batch --folder ") +
                               m_folders->work() + QLatin1Char('/');
        // Folders of 200 characters each (a name may have 255), to the length asked.
        QString folder;
        // Every 201st character is a slash. If the text before takes 60 characters and the limit
        // is 998, the folder gets 938, with slashes at positions 200, 401, 602 and 803 counted
        // from 0.
        while (before.size() + folder.size() < CrontabCommandLimit + overLimit) {
            folder += folder.size() % 201 == 200 ? QLatin1Char('/') : QLatin1Char('w');
        }
        // The length may end exactly on a slash, and a path's closing slash can be dropped, which
        // would shorten the command. Turning it into a letter makes the last name 201 characters
        // at most, still below 255.
        folder.back() = QLatin1Char('w');
        QCOMPARE(before.size() + folder.size(), CrontabCommandLimit + overLimit);
        const ChildOutcome outcome =
            runSchedule({QStringLiteral("daily"), QStringLiteral("--folder"), folder});
        if (overLimit > 0) {
            // A command too long is refused as a bad argument, with nothing on standard output
            // that could be piped on.
            QCOMPARE(outcome.exitCode, 2);
            QCOMPARE(outcome.output, QString());
            QVERIFY2(outcome.errorOutput.contains(QStringLiteral("more than cron takes (998)")),
                     qPrintable(outcome.errorOutput));
            return;
        }
        // Code 1 although a line was printed: the user still has to install it, so nothing is
        // scheduled yet.
        QCOMPARE(outcome.exitCode, 1);
        const QString table = m_folders->work() + QStringLiteral("/crontab");
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(outcome.output.toUtf8());
        file.close();
        QProcess crontab;
        // With -n crontab checks the table's syntax and installs nothing, so the crontab of
        // whoever runs the test stays as it is.
        crontab.start(QStringLiteral("crontab"), {QStringLiteral("-n"), table});
        QVERIFY(crontab.waitForFinished(20000));
        QVERIFY2(crontab.exitCode() == 0, crontab.readAllStandardError().constData());
    }

    // The manager reads its units elsewhere and loaded an old copy, or none:
    // the user is told so, and the run says it did not schedule as asked.
    void whatTheManagerLoadedIsSaid_data()
    {
        // An empty loadsFrom makes the script print no path and still exit with 0, as systemctl
        // does for a unit it has not loaded.
        QTest::addColumn<QString>("loadsFrom");
        QTest::addColumn<QString>("said");
        QTest::newRow("an old copy elsewhere")
            << "/home/other/.config/systemd/user"
            << "loaded quorvane-search.timer from /home/other/.config/systemd/user/quorvane-search.timer";
        QTest::newRow("none") << ""
                              << "loaded none of quorvane-search.timer";
    }

    void whatTheManagerLoadedIsSaid()
    {
        QFETCH(QString, loadsFrom);
        QFETCH(QString, said);
        m_environment.insert(QStringLiteral("SYSTEMCTL_LOADS_FROM"), loadsFrom);
        const ChildOutcome outcome = runSchedule({QStringLiteral("daily")});
        // Every systemctl call succeeded here; the failure comes solely from comparing the path
        // the manager names with the one that was written.
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(outcome.output, QString());
        QVERIFY2(outcome.errorOutput.contains(said), qPrintable(outcome.errorOutput));
        QVERIFY(outcome.errorOutput.contains(QStringLiteral("so the search does not run as asked")));
    }

    // With umask 000 the folder and units are still the user's alone to change.
    void unitsAreNotWorldWritable()
    {
        // Under this umask, files created with the usual modes would end up as 0666 and folders as
        // 0777, so the modes below hold only if the program sets them itself.
        const ChildOutcome outcome = runSchedule({QStringLiteral("daily")}, true);
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(modeBits(timerPath()), mode_t(0644));
        QCOMPARE(modeBits(servicePath()), mode_t(0644));
        QCOMPARE(modeBits(unitFolder()), mode_t(0755));
        // The parent folder counts too: whoever may write to it could replace the unit folder
        // inside it.
        QCOMPARE(modeBits(m_folders->configHome() + QStringLiteral("/systemd")), mode_t(0755));
    }

    // A real user manager of the test's own, which reads its units from
    // its own XDG_CONFIG_HOME: a program with another one is told that the
    // manager loaded nothing, one with the same sees its units loaded.
    void aPrivateUserManagerIsAskedWhatItLoaded()
    {
        const QString systemd = QStringLiteral("/lib/systemd/systemd");
        if (!QFileInfo(systemd).isExecutable()) {
            QSKIP("no systemd here (Debian's package systemd)");
        }
        QTemporaryDir root;
        const QString runtime = root.filePath(QStringLiteral("runtime"));
        const QString managerConfig = root.filePath(QStringLiteral("manager-config"));
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(managerConfig));
        // The XDG rules ask for a runtime folder that its owner alone can enter, mode 0700.
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
        // Starts from the test's own environment and not from m_environment, so the script is not
        // on PATH and the real systemctl is used.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), managerConfig);
        // With the address left in place, the manager or systemctl could reach the session bus of
        // the person running the test.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess manager;
        manager.setProcessEnvironment(environment);
        // Puts the manager's errors into the same stream, so the skip message below can quote
        // them.
        manager.setProcessChannelMode(QProcess::MergedChannels);
        manager.start(systemd, {QStringLiteral("--user")});
        QVERIFY(manager.waitForStarted());
        // The checks and QSKIP leave the function early, so the manager is stopped by a guard.
        // Declared after root and manager, it runs before either is destroyed. It asks politely,
        // waits up to 10 seconds, then kills.
        const auto stopManager = qScopeGuard([&manager] {
            if (manager.state() != QProcess::NotRunning && manager.processId() > 0) {
                manager.terminate();
                if (!manager.waitForFinished(10000)) {
                    manager.kill();
                    manager.waitForFinished();
                }
            }
        });
        // systemctl --user talks to the manager through this socket, so its appearance shows that
        // the manager can be asked. The wait also ends when the manager exits, hence the second
        // look at the socket.
        const QString socket = runtime + QStringLiteral("/systemd/private");
        if (!QTest::qWaitFor(
                [&] { return QFileInfo::exists(socket) || manager.state() == QProcess::NotRunning; },
                10000) ||
            !QFileInfo::exists(socket)) {
            const QString said = QString::fromLocal8Bit(manager.readAll()).simplified();
            QSKIP(qPrintable(QStringLiteral("a private systemd user manager could not be started here (%1%2)")
                                 .arg(manager.state() == QProcess::NotRunning
                                          ? QStringLiteral("it exited with status %1").arg(manager.exitCode())
                                          : QStringLiteral("it made no socket within 10 s"))
                                 .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said)));
        }
        // Replaces the whole environment from init(), script settings included. The child shares
        // the manager's runtime folder but writes its units to a configuration folder the manager
        // does not read.
        m_environment = environment;
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folders->configHome());
        ChildOutcome outcome = runSchedule({QStringLiteral("daily")});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral("loaded none of quorvane-search.timer")),
                 qPrintable(outcome.errorOutput));

        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), managerConfig);
        outcome = runSchedule({QStringLiteral("daily")});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.output.startsWith(QStringLiteral("A search now runs daily")),
                 qPrintable(outcome.errorOutput));
        // Asks the manager directly, so the result does not rest on the program's own reading of
        // the answer.
        QProcess show;
        show.setProcessEnvironment(environment);
        show.start(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("show"),
                                                 QStringLiteral("--property=FragmentPath"),
                                                 QStringLiteral("--value"), QLatin1String(TimerUnitName)});
        QVERIFY(show.waitForFinished(20000));
        QCOMPARE(QString::fromLocal8Bit(show.readAllStandardOutput()).trimmed(),
                 managerConfig + QStringLiteral("/systemd/user/") + QLatin1String(TimerUnitName));
        // Unschedules while the private manager still runs, since the guard stops it when the test
        // ends.
        runSchedule({QStringLiteral("off")});
    }

    void aFailingSystemctlIsSaid()
    {
        // The script compares its second argument, the one after --user, so the state question and
        // the reload still succeed and only enable fails, with the error text quoted below.
        m_environment.insert(QStringLiteral("SYSTEMCTL_FAIL"), QStringLiteral("enable"));
        const ChildOutcome outcome = runSchedule({QStringLiteral("daily")});
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(outcome.output, QString());
        QVERIFY2(
            outcome.errorOutput.contains(QStringLiteral("systemctl --user enable --now quorvane-search.timer "
                                                        "failed: Failed to enable unit: Access denied")),
            qPrintable(outcome.errorOutput));
    }

    // Unit files and crontabs are read line by line, so such a name would split an entry in two.
    // It must be refused before a folder is made or systemctl is called.
    void aFolderWithALineBreakIsRefused()
    {
        const ChildOutcome outcome =
            runSchedule({QStringLiteral("daily"), QStringLiteral("--folder"), QStringLiteral("a\nb")});
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY(outcome.errorOutput.contains(QStringLiteral("line break")));
        QVERIFY(!QFileInfo::exists(unitFolder()));
        QCOMPARE(systemctlCalls(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(ScheduleCommandTest)
#include "ScheduleCommandTest.moc"
