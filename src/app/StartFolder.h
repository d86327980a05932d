#pragma once

#include <QString>

namespace qv {

// Makes the folder (and those above it) when missing and makes it the
// current one, where the program keeps its history. Returns "" when done,
// else why it could not.
QString enterStartFolder(const QString& folder);

} // namespace qv
