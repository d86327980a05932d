/*
 * Installs, describes and removes one scheduled search by writing a timer and a service unit and
 * steering the systemd user manager through systemctl. The object remembers nothing of the
 * schedule: installed() reads the unit files afresh, and unschedule() and a schedule() about to
 * write call it first, while the earlier schedule can still be named. schedule() quotes the
 * command, looks for a manager, writes the units, enables the timer and checks what was loaded;
 * the first step that fails ends it. The private steps hand a problem back as text, empty for
 * success.
 */
#include "schedule/SearchSchedule.h"

#include "core/UserFolders.h"
#include "schedule/CommandQuoting.h"
#include "schedule/UserManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv {

namespace {

// A file that cannot be opened gives the same empty text as an empty file, so installed() then
// shows an empty calendar or folder instead of failing.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A relative folder is resolved now, against this process's working directory, since the scheduled
// run starts from another one. cleanPath works on the text alone, so the folder need not exist
// yet: "/home/u/../v" becomes "/home/v".
QString absoluteFolder(const QString& folder)
{
    return folder.isEmpty() ? SearchSchedule::defaultSearchFolder()
                            : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// "daily in /home/u/watch", as a sentence goes on.
QString runsText(const InstalledSchedule& schedule)
{
    // A calendar written by hand, such as "Mon 09:00", is no frequency's name and is quoted as it
    // stands.
    const QString when = frequencyNamed(schedule.calendar)
                             ? schedule.calendar
                             : QStringLiteral("on the calendar \"%1\"").arg(schedule.calendar);
    const QString where =
        schedule.folder.isEmpty() ? QStringLiteral("a folder its service does not name") : schedule.folder;
    return when + QStringLiteral(" in ") + where;
}

// Makes the folder and each missing one above it 0755, whatever the umask.
bool makeFolder(const QString& path)
{
    const QFileInfo folder(path);
    // A folder that is already there ends the recursion and keeps its mode. With only /home/u
    // present, "/home/u/.config/systemd" makes .config first, then systemd.
    if (folder.isDir()) {
        return true;
    }
    if (!makeFolder(folder.absolutePath())) {
        return false;
    }
    const QFile::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther;
    // mkdir leaves out what the umask takes away; the mode is set afterwards.
    return QDir().mkdir(path) && QFile::setPermissions(path, mode);
}

ScheduleOutcome outcome(ScheduleOutcome::Result result, const QString& text)
{
    ScheduleOutcome made;
    made.result = result;
    made.text = text;
    return made;
}

} // namespace

SearchSchedule::SearchSchedule(QString program, QString unitFolder)
    : m_program(std::move(program)), m_unitFolder(std::move(unitFolder))
{}

QString SearchSchedule::userUnitFolder()
{
    return userConfigHome() + QStringLiteral("/systemd/user");
}

QString SearchSchedule::defaultSearchFolder()
{
    return userDataHome() + QStringLiteral("/Quorvane");
}

QString SearchSchedule::unitPath(const char* unitName) const
{
    return m_unitFolder + QLatin1Char('/') + QLatin1String(unitName);
}

InstalledSchedule SearchSchedule::installed() const
{
    InstalledSchedule schedule;
    // The timer alone decides: a service left without its timer counts as not installed, and
    // unschedule() looks for that case itself.
    schedule.installed = QFileInfo::exists(unitPath(TimerUnitName));
    if (schedule.installed) {
        schedule.calendar = timerCalendar(readText(unitPath(TimerUnitName)));
        schedule.folder = serviceFolder(readText(unitPath(ServiceUnitName)));
    }
    return schedule;
}

QString SearchSchedule::describe() const
{
    const InstalledSchedule schedule = installed();
    if (!schedule.installed) {
        return QStringLiteral("No search is scheduled.");
    }
    return QStringLiteral("A search runs %1 (%2).").arg(runsText(schedule), unitPath(TimerUnitName));
}

ScheduleOutcome SearchSchedule::schedule(Frequency frequency, const QString& folder)
{
    const QString searchFolder = absoluteFolder(folder);
    // Built before the manager is asked or a file is written, so that a refusal leaves everything
    // as it was.
    const std::optional<QString> service = serviceUnitText(m_program, searchFolder);
    if (!service) {
        return refusal(searchFolder);
    }
    if (!userManagerRuns()) {
        ScheduleOutcome manual = outcome(
            ScheduleOutcome::NotDone,
            QStringLiteral("No systemd user manager runs here, so nothing was scheduled. This crontab line "
                           "runs the same search %1 in %2; add it with crontab -e:")
                .arg(frequencyName(frequency), searchFolder));
        // Taken without a test: crontabCommand gives nothing only for a control character, and
        // serviceUnitText has already turned those down for the same words.
        manual.crontabLine = *crontabLine(frequency, m_program, searchFolder);
        // The command is what follows the first space: for "@daily " seven bytes come off, index 6
        // and the space itself. The index counts characters and the size counts UTF-8 bytes, which
        // agree up to there because the shorthand is ASCII; an accented letter in the folder
        // counts with all its bytes.
        const qsizetype commandBytes =
            manual.crontabLine.toUtf8().size() - manual.crontabLine.indexOf(' ') - 1;
        if (commandBytes > CrontabCommandLimit) {
            return outcome(ScheduleOutcome::Refused,
                           QStringLiteral("No systemd user manager runs here, and the crontab line for %1 "
                                          "would have a command of %2 bytes, more than cron takes (%3); "
                                          "nothing was scheduled. A folder of a shorter path can be.")
                               .arg(searchFolder)
                               .arg(commandBytes)
                               .arg(CrontabCommandLimit));
        }
        return manual;
    }
    // Read before the units are overwritten: the closing message names the earlier schedule, and
    // enableTimer needs to know whether there was one.
    const InstalledSchedule previous = installed();
    // The service goes first, so that when it cannot be written the timer on disk is still
    // untouched.
    QString problem = writeUnit(ServiceUnitName, *service);
    if (problem.isEmpty()) {
        problem = writeUnit(TimerUnitName, timerUnitText(frequency));
    }
    if (!problem.isEmpty()) {
        return outcome(ScheduleOutcome::NotDone, problem);
    }
    ScheduleOutcome enabled = enableTimer(previous.installed);
    if (enabled.result != ScheduleOutcome::Done) {
        return enabled;
    }
    // That systemctl succeeded does not show which files the manager used, so this is asked only
    // after the reload and before success is reported.
    if (const QString problem = unitsNotLoaded(); !problem.isEmpty()) {
        return outcome(ScheduleOutcome::NotDone, problem);
    }
    QString text = QStringLiteral("A search now runs %1 in %2.").arg(frequencyName(frequency), searchFolder);
    if (previous.installed) {
        text += QStringLiteral(" It replaces the one that ran %1.").arg(runsText(previous));
    }
    return outcome(ScheduleOutcome::Done, text);
}

// Called once serviceUnitText has given nothing. A folder without a control character leaves only
// the program's path as the cause, as quotes and backslashes in a folder can be escaped.
ScheduleOutcome SearchSchedule::refusal(const QString& folder) const
{
    if (holdsControlCharacter(folder)) {
        return outcome(
            ScheduleOutcome::Refused,
            QStringLiteral("The folder's name holds a line break or another control character, which "
                           "neither a unit file nor a crontab line can carry; nothing was scheduled."));
    }
    return outcome(
        ScheduleOutcome::Refused,
        QStringLiteral("The program's path holds a control character, a quote or a backslash, which "
                       "systemd does not take in the program a unit runs; nothing was scheduled."));
}

ScheduleOutcome SearchSchedule::enableTimer(bool replacing) const
{
    const QString timer = QLatin1String(TimerUnitName);
    // The reload has to come first, or the manager would go on working with the units it read
    // earlier.
    QStringList steps[] = {{QStringLiteral("daemon-reload")},
                           {QStringLiteral("enable"), QStringLiteral("--now"), timer},
                           {QStringLiteral("restart"), timer}};
    // A timer already running keeps its old calendar until restarted.
    const int stepCount = replacing ? 3 : 2;
    for (int i = 0; i < stepCount; ++i) {
        const QString problem = runUserSystemctl(steps[i]);
        if (!problem.isEmpty()) {
            return outcome(
                ScheduleOutcome::NotDone,
                QStringLiteral("The units were written to %1, but %2.").arg(m_unitFolder, problem));
        }
    }
    return outcome(ScheduleOutcome::Done, {});
}

// The manager may read its units elsewhere (its XDG_CONFIG_HOME is not
// this program's) and run older copies, or none: what it loaded is asked.
QString SearchSchedule::unitsNotLoaded() const
{
    for (const char* unit : {TimerUnitName, ServiceUnitName}) {
        const QString loaded = loadedUnitFile(QLatin1String(unit));
        // Canonical paths resolve symbolic links, so a configuration folder reached through a link
        // still matches. An empty answer has an empty canonical path and cannot match a unit just
        // written.
        if (QFileInfo(loaded).canonicalFilePath() == QFileInfo(unitPath(unit)).canonicalFilePath()) {
            continue;
        }
        const QString found = loaded.isEmpty()
                                  ? QStringLiteral("none of %1").arg(QLatin1String(unit))
                                  : QStringLiteral("%1 from %2").arg(QLatin1String(unit), loaded);
        return QStringLiteral(
                   "The units were written to %1, but the systemd user manager loaded %2 (it reads "
                   "its units from another folder), so the search does not run as asked.")
            .arg(m_unitFolder, found);
    }
    return {};
}

ScheduleOutcome SearchSchedule::unschedule()
{
    const InstalledSchedule previous = installed();
    // A service without its timer passes this test, so that the leftover file is removed below.
    if (!previous.installed && !QFileInfo::exists(unitPath(ServiceUnitName))) {
        return outcome(ScheduleOutcome::Done, QStringLiteral("No search was scheduled."));
    }
    const bool managerRuns = userManagerRuns();
    // The timer is disabled while its unit file is still there. If that fails, the files stay and
    // the call can be repeated.
    if (managerRuns && previous.installed) {
        const QString problem = runUserSystemctl(
            {QStringLiteral("disable"), QStringLiteral("--now"), QLatin1String(TimerUnitName)});
        if (!problem.isEmpty()) {
            return outcome(ScheduleOutcome::NotDone,
                           problem + QStringLiteral("; the units were left as they are."));
        }
    }
    QString problem = removeUnitFiles();
    // The reload follows the removal so that the manager drops the units; without a manager,
    // removing the files is all there is to do.
    if (problem.isEmpty() && managerRuns) {
        problem = runUserSystemctl({QStringLiteral("daemon-reload")});
    }
    if (!problem.isEmpty()) {
        return outcome(ScheduleOutcome::NotDone, problem);
    }
    const QString text =
        previous.installed
            ? QStringLiteral("The search that ran %1 is no longer scheduled.").arg(runsText(previous))
            : QStringLiteral("No search was scheduled; its leftover service unit was removed.");
    return outcome(ScheduleOutcome::Done, text);
}

QString SearchSchedule::writeUnit(const char* unitName, const QString& text) const
{
    const QString path = unitPath(unitName);
    if (!makeFolder(m_unitFolder)) {
        return QStringLiteral("The folder %1 could not be made; nothing was scheduled.").arg(m_unitFolder);
    }
    // QSaveFile writes to a temporary file that takes the unit's name only at commit(), so a
    // failure before that leaves an earlier unit whole. The mode is set before the commit for the
    // same reason: the new text does not appear under the unit's name with a wider one.
    QSaveFile file(path);
    // 0644 whatever the umask: a unit others could change would run their
    // commands as this user.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther) ||
        file.write(text.toUtf8()) < 0 || !file.commit()) {
        return QStringLiteral("The unit %1 could not be written (%2); nothing was scheduled.")
            .arg(path, file.errorString());
    }
    return {};
}

QString SearchSchedule::removeUnitFiles() const
{
    // Where no manager runs, `systemctl disable` could not take the timer's
    // link out of timers.target.wants; it would be left dangling.
    const QString link =
        m_unitFolder + QStringLiteral("/timers.target.wants/") + QLatin1String(TimerUnitName);
    for (const QString& path : {unitPath(TimerUnitName), unitPath(ServiceUnitName), link}) {
        QFile file(path);
        // exists() follows a link and is false for a dangling one, which the wants link is by now,
        // its timer having just been removed; isSymLink() still finds it. A path that is absent is
        // skipped and is no failure.
        const bool present = QFileInfo(path).exists() || QFileInfo(path).isSymLink();
        if (present && !file.remove()) {
            return QStringLiteral("%1 could not be removed (%2).").arg(path, file.errorString());
        }
    }
    return {};
}

} // namespace qv
