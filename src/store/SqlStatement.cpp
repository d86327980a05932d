/*
 * Turns failures of Qt's SQL calls into exceptions, so callers need not test return values.
 * singleValue runs through runStatement, and both, like Transaction, report through failDatabase.
 */
#include "store/SqlStatement.h"

#include "core/StepFailure.h"

#include <QSqlError>

namespace qv {

void failDatabase(const QString& what, const QString& reason)
{
    throw StepFailure(FailureKind::Database, QStringLiteral("Results database: %1: %2").arg(what, reason));
}

void failDatabase(const QString& what, const QSqlError& error)
{
    failDatabase(what, error.text().isEmpty() ? QStringLiteral("unknown error") : error.text());
}

QSqlQuery runStatement(QSqlDatabase& database, const QString& sql, const QVariantList& values)
{
    if (!database.isOpen()) {
        failDatabase(sql, QStringLiteral("the database is not open"));
    }
    QSqlQuery query(database);
    // Has to be set before exec(); the rows can then only be walked forwards with next().
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        failDatabase(sql, query.lastError());
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        failDatabase(sql, query.lastError());
    }
    return query;
}

QVariant singleValue(QSqlDatabase& database, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = runStatement(database, sql, values);
    if (!query.next()) {
        // next() returns false both at the end of the rows and on a failed fetch; only the error
        // tells them apart.
        if (query.lastError().isValid()) {
            failDatabase(sql, query.lastError());
        }
        return {};
    }
    return query.value(0);
}

Transaction::Transaction(QSqlDatabase& database) : m_database(database)
{
    // A throw here means the destructor never runs, so nothing is rolled back that did not begin.
    if (!m_database.transaction()) {
        failDatabase(QStringLiteral("BEGIN"), m_database.lastError());
    }
}

Transaction::~Transaction()
{
    if (m_open) {
        m_database.rollback();
    }
}

void Transaction::commit()
{
    // On failure m_open stays true, so the destructor still rolls back.
    if (!m_database.commit()) {
        failDatabase(QStringLiteral("COMMIT"), m_database.lastError());
    }
    m_open = false;
}

} // namespace qv
