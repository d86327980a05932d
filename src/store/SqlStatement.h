#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

namespace qv {

// Throws a Database StepFailure naming what could not be done and why.
[[noreturn]] void failDatabase(const QString& what, const QString& reason);
[[noreturn]] void failDatabase(const QString& what, const QSqlError& error);

// Prepares `sql`, binds `values` to its placeholders in order and runs it.
// Throws a Database StepFailure when any of it fails.
QSqlQuery runStatement(QSqlDatabase& database, const QString& sql, const QVariantList& values = {});

// Runs a statement that yields one row and returns its first column, or an
// invalid QVariant when it yields no row.
QVariant singleValue(QSqlDatabase& database, const QString& sql, const QVariantList& values = {});

// A transaction that is rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    QSqlDatabase& m_database;
    bool m_open = true;
};

} // namespace qv
