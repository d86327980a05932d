#pragma once

#include <QString>

namespace qv {

// Makes the folder (and those above it) when missing and makes it the
// current one, where the program keeps its history. Returns "" when done,
// else why it could not.
QString enterStartFolder(const QString& folder);

// The report of a run: results.html beside the history in the folder named
// to start in (--folder, --user-folder), so each folder keeps its own; the
// per-user folder's when none is named.
QString reportPathFor(const QString& namedFolder);

} // namespace qv
