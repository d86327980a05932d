/*
 * Runs SQL on one connection, keeps each statement prepared for its next use and wraps
 * transactions that may nest. run prepares or finds the statement, binds and executes it, and the
 * Run it returns steps through the rows; failures on the way throw through failDatabase.
 * PreparedTransaction sends its own statements through run as well.
 */
#include "store/PreparedStatements.h"

#include "core/StepFailure.h"
#include "store/DatabaseFailure.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace qv {

namespace {

sqlite3* handleOf(const QSqlDatabase& database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    // The cast below is valid only for this exact type, so the handle of another driver gives
    // null, and inTransaction then answers false.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

PreparedStatements::PreparedStatements(QSqlDatabase database)
    : m_database(std::move(database)), m_handle(handleOf(m_database))
{}

bool PreparedStatements::Run::next()
{
    if (m_query->next()) {
        return true;
    }
    // next() gives false both after the last row and on an error; only lastError tells them apart.
    if (m_query->lastError().isValid()) {
        failDatabase(m_query->lastQuery(), m_query->lastError());
    }
    return false;
}

QSqlQuery& PreparedStatements::prepared(const QString& sql)
{
    auto found = m_queries.find(sql);
    if (found != m_queries.end()) {
        return *found->second;
    }
    // The map owns the query through a pointer, so references to it stay valid as the map grows.
    // It is added only once prepared, so a statement that failed is tried afresh next time.
    auto query = std::make_unique<QSqlQuery>(m_database);
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        failDatabase(sql, query->lastError());
    }
    return *m_queries.emplace(sql, std::move(query)).first->second;
}

// Runs of the same SQL text share one query: executing it again ends the reading of an earlier
// Run. Values are bound by position, from 0.
PreparedStatements::Run PreparedStatements::run(const QString& sql, const QVariantList& values)
{
    if (!m_database.isOpen()) {
        failDatabase(sql, QStringLiteral("the database is not open"));
    }
    QSqlQuery& query = prepared(sql);
    for (qsizetype i = 0; i < values.size(); ++i) {
        query.bindValue(static_cast<int>(i), values.at(i));
    }
    if (!query.exec()) {
        // Copied before finish(), which may clear the query's error.
        const QSqlError error = query.lastError();
        query.finish();
        failDatabase(sql, error);
    }
    return Run(query);
}

QVariant PreparedStatements::value(const QString& sql, const QVariantList& values)
{
    Run single = run(sql, values);
    // A null result can mean either no row or a NULL in the first column.
    return single.next() ? single.query().value(0) : QVariant();
}

bool PreparedStatements::inTransaction() const
{
    return m_handle && m_database.isOpen() && sqlite3_get_autocommit(m_handle) == 0;
}

PreparedTransaction::PreparedTransaction(PreparedStatements& statements, Locking locking, Nesting nesting)
    : m_statements(statements)
{
    if (!m_statements.inTransaction()) {
        m_kind = Kind::Outermost;
        // BEGIN IMMEDIATE asks for the write lock at once, so a lock held elsewhere shows here and
        // not at the first write.
        m_statements.run(locking == Locking::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                       : QStringLiteral("BEGIN"));
        ++m_statements.m_transactionsBegun;
    } else if (nesting == Nesting::Savepoint) {
        m_kind = Kind::Savepoint;
        // Nested savepoints can share the name, because SQLite takes the most recent one that
        // bears it.
        m_statements.run(QStringLiteral("SAVEPOINT joined"));
    } else {
        m_kind = Kind::Joined;
    }
}

PreparedTransaction::~PreparedTransaction()
{
    // A joined transaction undoes nothing itself; its changes stand or fall with the outer one.
    if (!m_open || m_kind == Kind::Joined) {
        return;
    }
    try {
        if (m_kind == Kind::Savepoint) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must
            // follow.
            m_statements.run(QStringLiteral("ROLLBACK TO joined"));
            m_statements.run(QStringLiteral("RELEASE joined"));
        } else {
            m_statements.run(QStringLiteral("ROLLBACK"));
        }
    } catch (const StepFailure&) {
        // SQLite has already ended a transaction that failed this way.
    }
}

void PreparedTransaction::commit()
{
    switch (m_kind) {
    case Kind::Outermost:
        m_statements.run(QStringLiteral("COMMIT"));
        break;
    case Kind::Savepoint:
        m_statements.run(QStringLiteral("RELEASE joined"));
        break;
    case Kind::Joined:
        break;
    }
    // Not reached when the statement above throws, so the destructor still rolls back after a
    // failed COMMIT.
    m_open = false;
}

} // namespace qv
