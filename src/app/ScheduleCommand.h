#pragma once

#include <QString>

namespace qv {

// `--schedule [hourly|daily|weekly|off] [--folder DIR]`: shows, sets or
// removes the scheduled search of this program. Needs a QCoreApplication
// (for the program's own path). Returns the exit status: 0 when done, 1
// when not (the crontab line is printed where no user manager runs), 2 when
// the folder cannot be scheduled.
int changeSchedule(const QString& when, const QString& folder);

} // namespace qv
