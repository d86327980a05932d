/*
 * Carries out the schedule command: it shows the schedule or changes it, prints the outcome and
 * turns it into an exit status. Success is told on standard output and other outcomes on standard
 * error.
 */
#include "app/ScheduleCommand.h"

#include "app/ExitStatus.h"
#include "schedule/SearchSchedule.h"

#include <QCoreApplication>
#include <QTextStream>

namespace qv {

namespace {

ScheduleExitStatus exitStatus(ScheduleOutcome::Result result)
{
    switch (result) {
    case ScheduleOutcome::Done:
        return ScheduleExitStatus::Done;
    case ScheduleOutcome::NotDone:
        return ScheduleExitStatus::NotDone;
    case ScheduleOutcome::Refused:
        return ScheduleExitStatus::Refused;
    }
    return ScheduleExitStatus::NotDone;
}

} // namespace

int changeSchedule(const QString& when, const QString& folder)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    SearchSchedule schedule(QCoreApplication::applicationFilePath());
    if (when.isEmpty()) {
        out << schedule.describe() << '\n';
        return exitCode(ScheduleExitStatus::Done);
    }
    const std::optional<Frequency> frequency = frequencyNamed(when);
    // "off" names no frequency, so it arrives here as nothing and removes the schedule.
    const ScheduleOutcome outcome = frequency ? schedule.schedule(*frequency, folder) : schedule.unschedule();
    (outcome.result == ScheduleOutcome::Done ? out : err) << outcome.text << '\n';
    if (!outcome.crontabLine.isEmpty()) {
        // The two streams buffer separately; flushing puts the explanation out before the crontab
        // line, which goes to standard output whatever the result.
        err.flush();
        out << outcome.crontabLine << '\n';
    }
    return exitCode(exitStatus(outcome.result));
}

} // namespace qv
