#pragma once

#include "schedule/ScheduleUnits.h"

#include <QString>

namespace qv {

// What became of a request to change the schedule, in words for the user.
struct ScheduleOutcome
{
    enum Result
    {
        Done,
        NotDone, // nothing or not all was changed: text says why
        Refused  // the request cannot be carried out as asked; nothing was touched
    };
    Result result = Done;
    QString text;
    // Where no user manager runs: the crontab line that runs the same search.
    QString crontabLine;
};

// The schedule as the installed timer and service describe it.
struct InstalledSchedule
{
    bool installed = false; // the timer unit is there
    QString calendar;       // the timer's OnCalendar=, as written
    QString folder;         // the folder the service runs the search in
};

// The user's scheduled search: a systemd user timer and its service in
// unitFolder, enabled through `systemctl --user`.
class SearchSchedule
{
public:
    // `program` is the absolute path that the scheduled runs start.
    explicit SearchSchedule(QString program, QString unitFolder = userUnitFolder());

    // $XDG_CONFIG_HOME/systemd/user, where a user's own units live.
    static QString userUnitFolder();
    // The folder a search runs in when none is named: the per-user data folder.
    static QString defaultSearchFolder();

    InstalledSchedule installed() const;
    // One sentence: what is scheduled, or that nothing is.
    QString describe() const;

    // Runs the search in `folder` (made absolute; "" for the default folder)
    // at the frequency, replacing any earlier schedule.
    ScheduleOutcome schedule(Frequency frequency, const QString& folder);
    // Disables and removes the timer and service.
    ScheduleOutcome unschedule();

private:
    QString unitPath(const char* unitName) const;
    QString writeUnit(const char* unitName, const QString& text) const;
    QString removeUnitFiles() const;
    ScheduleOutcome refusal(const QString& folder) const;
    ScheduleOutcome enableTimer(bool replacing) const;
    QString unitsNotLoaded() const;

    QString m_program;
    QString m_unitFolder;
};

} // namespace qv
