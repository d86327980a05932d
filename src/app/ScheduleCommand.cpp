/*
 * Carries out the schedule command: an empty word reports the current schedule, otherwise the
 * schedule is set or removed. The outcome's text goes to standard output or error, and its result
 * becomes the exit status.
 */
#include "app/ScheduleCommand.h"

#include "schedule/SearchSchedule.h"

#include <QCoreApplication>
#include <QTextStream>

namespace qv {

namespace {

int exitStatus(ScheduleOutcome::Result result)
{
    switch (result) {
    case ScheduleOutcome::Done:
        return 0;
    case ScheduleOutcome::NotDone:
        return 1;
    case ScheduleOutcome::Refused:
        return 2;
    }
    return 1;
}

} // namespace

int changeSchedule(const QString& when, const QString& folder)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    SearchSchedule schedule(QCoreApplication::applicationFilePath());
    if (when.isEmpty()) {
        out << schedule.describe() << '\n';
        return 0;
    }
    // Without a frequency the schedule is removed, so misspelt words must be sorted out before
    // this call.
    const std::optional<Frequency> frequency = frequencyNamed(when);
    const ScheduleOutcome outcome = frequency ? schedule.schedule(*frequency, folder) : schedule.unschedule();
    (outcome.result == ScheduleOutcome::Done ? out : err) << outcome.text << '\n';
    if (!outcome.crontabLine.isEmpty()) {
        // The two streams buffer separately; flushing this one first keeps its message ahead of
        // the crontab line.
        err.flush();
        out << outcome.crontabLine << '\n';
    }
    return exitStatus(outcome.result);
}

} // namespace qv
