#pragma once

#include "store/ResultsDatabase.h"

#include <QSqlQuery>
#include <QString>

namespace qv {

class PreparedStatements;

// The names the tables and fields have in the file. Queries are built from
// these fixed names only; values always travel as bound parameters.
QString tableName(Table table);
QString fieldName(Field field);

// The columns a Record is read from, rowid first.
QString recordColumns(Table table);
Record readRecord(Table table, const QSqlQuery& query);

// Reads the list of tables, which fails for a file that is not an SQLite
// database, and creates the tables that are missing. Existing tables are
// left exactly as they are.
void createMissingTables(PreparedStatements& sql);

// Why the file is not a results database of ours, "" when it is (or holds
// no tables at all): tables of other names only, or Current or Gone without
// a column the operations need.
QString layoutProblem(PreparedStatements& sql);

// Whether the file holds any index over the two tables; such an index is
// ordered by the collation the file was written with.
bool tablesHaveIndexes(PreparedStatements& sql);

} // namespace qv
