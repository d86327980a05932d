#pragma once

#include <QString>

namespace qv {

class Program;

// Writes the program's four result groups to `target`: CSV when its name
// ends in ".csv", else the JSON document. The file is written beside the
// target and renamed over it only when complete, so a failure leaves the
// target as it was. Returns "" on success, else what went wrong, in words
// for the user.
QString writeResultsFile(const Program& program, const QString& target);

} // namespace qv
