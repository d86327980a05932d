#pragma once

#include <QString>

namespace qv {

// The per-user folders of the XDG base directory rules, as QStandardPaths
// names them: $XDG_CONFIG_HOME and $XDG_DATA_HOME, or ~/.config and
// ~/.local/share when the variable is unset, empty or relative. Neither
// needs a QCoreApplication, and neither carries the program's name.
QString userConfigHome();
QString userDataHome();

// The program's per-user folder, $XDG_DATA_HOME/Quorvane: it holds the
// report, and the history when the program is started there.
QString userProgramFolder();

} // namespace qv
