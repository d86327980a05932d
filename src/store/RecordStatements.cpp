/*
 * Supplies the SQL that adds, checks and deletes rows of Current and Gone, plus a comparison for
 * WHERE clauses; callers bind values in placeholder order.
 */
#include "store/RecordStatements.h"

#include "store/ResultsSchema.h"

namespace qv {

QString matches(Field field)
{
    return fieldName(field) + QStringLiteral(" = ? COLLATE NOCASE");
}

const QString& insertStatement(Table table, bool withChecks)
{
    static const QString current = QStringLiteral("INSERT INTO Current (URL, keyWord) VALUES (?, ?)");
    static const QString gone = QStringLiteral("INSERT INTO Gone (URL, keyWord) VALUES (?, ?)");
    static const QString goneWithChecks =
        QStringLiteral("INSERT INTO Gone (URL, keyWord, Checks) VALUES (?, ?, ?)");
    // Current ignores withChecks; AddRecord refuses a record with Checks for it beforehand.
    return table == Table::Current ? current : (withChecks ? goneWithChecks : gone);
}

const QString& rowMatchesStatement(Table table)
{
    // The rowid narrows this to one row at most, confirming a UrlIndex hit cheaply.
    static const QString current =
        QStringLiteral("SELECT 1 FROM Current WHERE rowid = ? AND URL = ? COLLATE NOCASE");
    static const QString gone =
        QStringLiteral("SELECT 1 FROM Gone WHERE rowid = ? AND URL = ? COLLATE NOCASE");
    return table == Table::Current ? current : gone;
}

const QString& deleteStatement(Table table)
{
    // A null rowid equals nothing, so DeleteRecord's run without a match removes no row.
    static const QString current = QStringLiteral("DELETE FROM Current WHERE rowid = ?");
    static const QString gone = QStringLiteral("DELETE FROM Gone WHERE rowid = ?");
    return table == Table::Current ? current : gone;
}

} // namespace qv
