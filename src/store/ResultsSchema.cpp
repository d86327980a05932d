#include "store/ResultsSchema.h"

#include "store/SqlStatement.h"

#include <QSqlQuery>

namespace qv {

namespace {

QString createStatement(Table table)
{
    switch (table) {
    case Table::Current:
        return QStringLiteral("CREATE TABLE Current (URL TEXT COLLATE NOCASE, keyWord TEXT COLLATE NOCASE)");
    case Table::Gone:
        return QStringLiteral("CREATE TABLE Gone (URL TEXT COLLATE NOCASE, keyWord TEXT COLLATE NOCASE, "
                              "Checks INTEGER DEFAULT 0)");
    }
    return {};
}

bool tableExists(QSqlDatabase& database, Table table)
{
    const QVariant count = singleValue(
        database,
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

void createMissingTables(QSqlDatabase& database)
{
    const bool currentMissing = !tableExists(database, Table::Current);
    const bool goneMissing = !tableExists(database, Table::Gone);
    if (!currentMissing && !goneMissing) {
        return;
    }
    Transaction transaction(database);
    if (currentMissing) {
        runStatement(database, createStatement(Table::Current));
    }
    if (goneMissing) {
        runStatement(database, createStatement(Table::Gone));
    }
    transaction.commit();
}

bool tablesHaveIndexes(QSqlDatabase& database)
{
    const QVariant count =
        singleValue(database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                             "'index' AND lower(tbl_name) IN ('current', 'gone')"));
    return count.toInt() > 0;
}

} // namespace qv
