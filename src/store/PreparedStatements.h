#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>

struct sqlite3;

namespace qv {

// The one way this store runs SQL: each statement is prepared once per
// connection and run again with new values. A run finishes its statement
// when it goes out of scope, so that no read stays open between operations.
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

    explicit PreparedStatements(QSqlDatabase database);

    // Binds `values` to the placeholders in order and runs the statement.
    // Throws a Database StepFailure when it cannot be prepared or run.
    Run run(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, an invalid QVariant without a row.
    QVariant value(const QString& sql, const QVariantList& values = {});

    // Whether a transaction is open on the connection. SQLite itself ends
    // one that a failure such as a full disk leaves unusable.
    bool inTransaction() const;
    // Counts the outermost transactions begun, so that a caller can tell
    // whether it is still in the one where it last looked at something.
    quint64 transactionsBegun() const { return m_transactionsBegun; }

private:
    friend class PreparedTransaction;

    QSqlQuery& prepared(const QString& sql);

    QSqlDatabase m_database;
    sqlite3* m_handle = nullptr;
    quint64 m_transactionsBegun = 0;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_queries;
};

// A transaction, rolled back unless committed. Immediate takes the write
// lock at once, waiting for another program's write lock as long as the busy
// time-out allows.
//
// Begun while another transaction is open, it joins that one: its statements
// become part of it and commit() leaves the committing to the outer one. A
// statement that fails is undone by SQLite alone, so an operation whose only
// change is one statement needs nothing more; with Nesting::Savepoint the
// joining transaction is a savepoint, so that all of its statements are
// undone together when it is not committed.
class PreparedTransaction
{
public:
    enum class Locking
    {
        Deferred,
        Immediate
    };
    enum class Nesting
    {
        Join,
        Savepoint
    };

    PreparedTransaction(PreparedStatements& statements, Locking locking, Nesting nesting = Nesting::Join);
    ~PreparedTransaction();
    PreparedTransaction(const PreparedTransaction&) = delete;
    PreparedTransaction& operator=(const PreparedTransaction&) = delete;

    void commit();
    // False for one that joined an outer transaction.
    bool isOutermost() const { return m_kind == Kind::Outermost; }

private:
    enum class Kind
    {
        Outermost,
        Joined,
        Savepoint
    };

    PreparedStatements& m_statements;
    Kind m_kind;
    bool m_open = true;
};

} // namespace qv
