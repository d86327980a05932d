#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Whether a systemd user manager runs for this user: `systemctl --user
// is-system-running` (from PATH) answers a state other than "offline". No
// systemctl at all counts as none.
bool userManagerRuns();

// Runs `systemctl --user arguments...`. Returns "" when it succeeded, else
// what it said (or why it could not run) in one line.
QString runUserSystemctl(const QStringList& arguments);

// The file the user manager loaded the unit from (`systemctl --user show
// --property=FragmentPath`); "" when it loaded none or did not answer.
QString loadedUnitFile(const QString& unitName);

} // namespace qv
