#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>

namespace qv {

// Prepares each statement once per connection and runs it again with new
// values. A run finishes its statement when it goes out of scope, so that no
// read stays open between operations.
class PreparedStatements
{
public:
    class Run
    {
    public:
        explicit Run(QSqlQuery& query) : m_query(&query) {}
        ~Run() { m_query->finish(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        QSqlQuery& query() { return *m_query; }
        // The next row, false past the last; throws when reading fails.
        bool next();

    private:
        QSqlQuery* m_query;
    };

    explicit PreparedStatements(QSqlDatabase database) : m_database(std::move(database)) {}

    // Binds `values` to the placeholders in order and runs the statement.
    // Throws a Database StepFailure when it cannot be prepared or run.
    Run run(const QString& sql, const QVariantList& values = {});

private:
    QSqlQuery& prepared(const QString& sql);

    QSqlDatabase m_database;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_queries;
};

// A transaction over prepared BEGIN/COMMIT statements, rolled back unless
// committed. Immediate takes the write lock at once, waiting for another
// program's write lock as long as the busy time-out allows.
class PreparedTransaction
{
public:
    enum class Locking
    {
        Deferred,
        Immediate
    };

    PreparedTransaction(PreparedStatements& statements, Locking locking);
    ~PreparedTransaction();
    PreparedTransaction(const PreparedTransaction&) = delete;
    PreparedTransaction& operator=(const PreparedTransaction&) = delete;

    void commit();

private:
    PreparedStatements& m_statements;
    bool m_open = true;
};

} // namespace qv
