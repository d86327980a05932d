/*
 * Opens its own named SQLite connection to a file and runs statements on it beside the code under
 * test. exec and value go through run, which ends the process with qFatal on an error, while
 * tryExec returns false instead.
 */
#include "store/RawConnection.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

namespace qv::test {

namespace {

QSqlQuery run(const QString& connection, const QString& sql, const QVariantList& values)
{
    // Passing false keeps Qt from reopening a closed connection.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.prepare(sql)) {
        qFatal("cannot prepare %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        qFatal("cannot run %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    return query;
}

} // namespace

RawConnection::RawConnection(const QString& filePath)
{
    // addDatabase replaces a connection of the same name, so names must differ, also between
    // threads.
    static std::atomic<int> next{0};
    m_name = QStringLiteral("raw-%1").arg(next++);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    database.setDatabaseName(filePath);
    // Without a busy time-out, a statement that meets a lock fails at once.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!database.open()) {
        qFatal("cannot open %s: %s", qPrintable(filePath), qPrintable(database.lastError().text()));
    }
}

RawConnection::~RawConnection()
{
    // The temporary handle is gone before removeDatabase, which warns about connections still in
    // use.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

void RawConnection::exec(const QString& sql, const QVariantList& values)
{
    run(m_name, sql, values);
}

bool RawConnection::tryExec(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    return query.exec(sql);
}

QVariant RawConnection::value(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = run(m_name, sql, values);
    // No row gives an invalid QVariant.
    return query.next() ? query.value(0) : QVariant();
}

QByteArray fileBytes(const QString& filePath)
{
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace qv::test
