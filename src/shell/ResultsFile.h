#pragma once

#include <QString>

namespace qv {

class Program;

enum class ResultsFormat
{
    Json,
    Csv
};

// Writes the program's four result groups to `target` as the JSON document
// or as CSV. The file is written beside the target and renamed over it only
// when complete, so a failure leaves the target as it was. Returns "" on
// success, else what went wrong, in words for the user.
QString writeResultsFile(const Program& program, const QString& target, ResultsFormat format);

} // namespace qv
