#pragma once

#include <QString>

namespace qv {

// The per-user folders of the XDG base directory rules, as QStandardPaths
// names them: $XDG_CONFIG_HOME and $XDG_DATA_HOME, or ~/.config and
// ~/.local/share when the variable is unset, empty or relative. Neither
// needs a QCoreApplication, and neither carries the program's name.
QString userConfigHome();
QString userDataHome();

// Why the per-user folders cannot be found (no HOME, and an XDG variable
// that would stand in for it is unset too), naming the missing variables;
// "" when both folders are known. Without them the folders above would
// lie at the root of the file system.
QString userFoldersProblem();

// The program's per-user folder, $XDG_DATA_HOME/Quorvane: it holds the
// report, and the history when the program is started there.
QString userProgramFolder();

} // namespace qv
