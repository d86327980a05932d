/*
 * Names the tables and columns for the SQL that other code builds, and checks and completes a
 * file's layout while a connection opens. Connection::prepare() calls layoutProblem() before
 * createMissingTables(), so a file with another layout is refused before any table is added to it.
 * tablesHaveIndexes() then decides whether installUnicodeNoCase() is tried. Later, recordColumns()
 * and readRecord() work as a pair: one sets the column order of a SELECT, the other decodes by it.
 */
#include "store/ResultsSchema.h"

#include "store/PreparedStatements.h"

#include <QSqlQuery>

namespace qv {

namespace {

// IF NOT EXISTS matters because createMissingTables() looks for the tables before its transaction
// begins; a table made in between is left as it is.
QString createStatement(Table table)
{
    switch (table) {
    case Table::Current:
        return QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Current (URL TEXT COLLATE NOCASE, keyWord TEXT COLLATE NOCASE)");
    case Table::Gone:
        return QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Gone (URL TEXT COLLATE NOCASE, keyWord TEXT COLLATE NOCASE, "
            "Checks INTEGER DEFAULT 0)");
    }
    return {};
}

bool tableExists(PreparedStatements& sql, Table table)
{
    const QVariant count = sql.value(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {tableName(table)});
    return count.toInt() > 0;
}

} // namespace

QString tableName(Table table)
{
    return table == Table::Current ? QStringLiteral("Current") : QStringLiteral("Gone");
}

QString fieldName(Field field)
{
    switch (field) {
    case Field::URL:
        return QStringLiteral("URL");
    case Field::keyWord:
        return QStringLiteral("keyWord");
    case Field::Checks:
        return QStringLiteral("Checks");
    }
    return {};
}

QString recordColumns(Table table)
{
    return table == Table::Gone ? QStringLiteral("rowid, URL, keyWord, Checks")
                                : QStringLiteral("rowid, URL, keyWord");
}

// The query must stand on a row selected with recordColumns() for the same table, as values are
// taken by position. A NULL Checks reads as 0.
Record readRecord(Table table, const QSqlQuery& query)
{
    Record record;
    record.id = query.value(0).toLongLong();
    record.URL = query.value(1).toString();
    record.keyWord = query.value(2).toString();
    if (table == Table::Gone) {
        record.Checks = query.value(3).toInt();
    }
    return record;
}

namespace {

bool hasColumn(PreparedStatements& sql, Table table, const QString& column)
{
    return sql.value(
                  QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                  {tableName(table), column})
               .toInt() > 0;
}

} // namespace

// An empty result means the file is usable, which includes one without tables. A file holding only
// Gone (URL, keyWord) gives "table Gone has no column Checks".
QString layoutProblem(PreparedStatements& sql)
{
    const bool current = tableExists(sql, Table::Current);
    const bool gone = tableExists(sql, Table::Gone);
    if (!current && !gone) {
        const int tables =
            sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toInt();
        return tables > 0 ? QStringLiteral("the file holds other tables and neither Current nor Gone")
                          : QString();
    }
    const QList<std::pair<Table, QString>> needed{{Table::Current, QStringLiteral("URL")},
                                                  {Table::Current, QStringLiteral("keyWord")},
                                                  {Table::Gone, QStringLiteral("URL")},
                                                  {Table::Gone, QStringLiteral("keyWord")},
                                                  {Table::Gone, QStringLiteral("Checks")}};
    for (const auto& [table, column] : needed) {
        // A missing table is no problem while the other exists: createMissingTables() adds it.
        if (tableExists(sql, table) && !hasColumn(sql, table, column)) {
            return QStringLiteral("table %1 has no column %2").arg(tableName(table), column);
        }
    }
    return {};
}

void createMissingTables(PreparedStatements& sql)
{
    const bool currentMissing = !tableExists(sql, Table::Current);
    const bool goneMissing = !tableExists(sql, Table::Gone);
    // A complete file is not written to here, so a read-only connection gets through.
    if (!currentMissing && !goneMissing) {
        return;
    }
    // Another program may create them meanwhile: only what is still missing
    // inside the transaction is created.
    PreparedTransaction transaction(sql, PreparedTransaction::Locking::Deferred);
    if (currentMissing) {
        sql.run(createStatement(Table::Current));
    }
    // If this throws, the uncommitted transaction also takes back the creation of Current.
    if (goneMissing) {
        sql.run(createStatement(Table::Gone));
    }
    transaction.commit();
}

// An index is stored in the order of the collation that built it, so lookups under a different
// NOCASE could miss rows. lower() is needed because tbl_name keeps the letter case of the
// declaration.
bool tablesHaveIndexes(PreparedStatements& sql)
{
    const QVariant count = sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                                    "'index' AND lower(tbl_name) IN ('current', 'gone')"));
    return count.toInt() > 0;
}

} // namespace qv
