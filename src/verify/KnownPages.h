#pragma once

#include <QStringList>

namespace qv {

class ResultsDatabase;

// The pages the history holds as found for the keyword (its records in
// Current: New This Time, Still There and Returned), in stored order, each
// once. Reads only, the way the comparison walks a keyword's records; throws
// the database's StepFailure when the history cannot be read.
QStringList knownPagesOf(ResultsDatabase& database, const QString& keyword);

} // namespace qv
