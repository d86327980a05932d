#pragma once

#include <QString>

namespace qv {

// `--schedule [hourly|daily|weekly|off] [--folder DIR]`: shows, sets or
// removes the scheduled search of this program. Needs a QCoreApplication
// (for the program's own path). Returns the exit status: 0 when done, 1
// when not (the crontab line is printed where no user manager runs; the
// manager did not load the units written), 2 when the folder cannot be
// scheduled (a control character in its name, or a crontab line too long
// for cron).
int changeSchedule(const QString& when, const QString& folder);

} // namespace qv
