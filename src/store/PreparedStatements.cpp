#include "store/PreparedStatements.h"

#include "core/StepFailure.h"
#include "store/SqlStatement.h"

#include <QSqlError>

namespace qv {

bool PreparedStatements::Run::next()
{
    if (m_query->next()) {
        return true;
    }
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
    auto query = std::make_unique<QSqlQuery>(m_database);
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        failDatabase(sql, query->lastError());
    }
    return *m_queries.emplace(sql, std::move(query)).first->second;
}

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
        const QSqlError error = query.lastError();
        query.finish();
        failDatabase(sql, error);
    }
    return Run(query);
}

PreparedTransaction::PreparedTransaction(PreparedStatements& statements, Locking locking)
    : m_statements(statements)
{
    m_statements.run(locking == Locking::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                   : QStringLiteral("BEGIN"));
}

PreparedTransaction::~PreparedTransaction()
{
    if (!m_open) {
        return;
    }
    try {
        m_statements.run(QStringLiteral("ROLLBACK"));
    } catch (const StepFailure&) {
        // SQLite has already ended a transaction that failed this way.
    }
}

void PreparedTransaction::commit()
{
    m_statements.run(QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace qv
