#pragma once

#include "store/ResultsDatabase.h"

#include <QString>

namespace qv {

// The SQL of the operations on Current and Gone. The texts are built once:
// an operation runs for every page of a search.

// "URL = ? COLLATE NOCASE": letter case ignored even where the file's
// column was declared without NOCASE.
QString matches(Field field);
// A new record, with its Checks where it has them (Gone only).
const QString& insertStatement(Table table, bool withChecks);
// Whether the row of that rowid still holds that address.
const QString& rowMatchesStatement(Table table);
const QString& deleteStatement(Table table);

} // namespace qv
