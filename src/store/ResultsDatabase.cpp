#include "store/ResultsDatabase.h"

#include "core/StepFailure.h"
#include "store/ResultsSchema.h"
#include "store/SqlStatement.h"
#include "store/UnicodeNoCase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <limits>

namespace qv {

namespace {

// How long an operation waits for another program's lock before it fails.
constexpr int BusyTimeoutMilliseconds = 2000;

QString uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("qv-results-%1").arg(next++);
}

// The mode bits decide, not the right to write, so that a file the user
// protected stays unchanged even for a program running with every right.
bool isWriteProtected(const QFileInfo& file)
{
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return file.isFile() && (file.permissions() & anyWrite) == 0;
}

// "URL = ?" with letter case ignored even where the file's column was
// declared without NOCASE.
QString matches(Field field)
{
    return fieldName(field) + QStringLiteral(" = ? COLLATE NOCASE");
}

QString firstMatchId(Table table, Field field)
{
    return QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
        .arg(tableName(table), matches(field));
}

int checksAfterIncrement(const QVariant& checks, const QString& type)
{
    if (type != QStringLiteral("integer")) {
        failDatabase(QStringLiteral("IncrementChecks"), QStringLiteral("Checks is not a whole number"));
    }
    const qlonglong value = checks.toLongLong();
    if (value < std::numeric_limits<qint16>::min() || value >= std::numeric_limits<qint16>::max()) {
        failDatabase(QStringLiteral("IncrementChecks"), QStringLiteral("Checks would pass 32767"));
    }
    return static_cast<int>(value + 1);
}

} // namespace

struct ResultsDatabase::Connection
{
    QString name = uniqueConnectionName();
    QSqlDatabase database;
    QString openError;
};

ResultsDatabase::ResultsDatabase() : m_connection(new Connection) {}

ResultsDatabase::~ResultsDatabase()
{
    close();
    delete m_connection;
}

bool ResultsDatabase::open(const QString& filePath)
{
    close();
    const QFileInfo file(filePath);
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMilliseconds)};
    if (isWriteProtected(file)) {
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    }

    m_connection->database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection->name);
    m_connection->database.setDatabaseName(file.absoluteFilePath());
    m_connection->database.setConnectOptions(options.join(QLatin1Char(';')));
    if (!m_connection->database.open()) {
        const QString reason = m_connection->database.lastError().text();
        close();
        m_connection->openError = reason.isEmpty() ? QStringLiteral("cannot open the file") : reason;
        return false;
    }
    try {
        createMissingTables(m_connection->database);
        if (!tablesHaveIndexes(m_connection->database)) {
            installUnicodeNoCase(m_connection->database);
        }
    } catch (const StepFailure& failure) {
        close();
        m_connection->openError = failure.description();
        return false;
    }
    return true;
}

bool ResultsDatabase::isOpen() const
{
    return m_connection->database.isOpen();
}

QString ResultsDatabase::openError() const
{
    return m_connection->openError;
}

void ResultsDatabase::close()
{
    m_connection->openError.clear();
    if (!m_connection->database.isValid()) {
        return;
    }
    m_connection->database.close();
    m_connection->database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection->name);
}

bool ResultsDatabase::RecordExists(Field field, const QString& value, Table table)
{
    const QString sql =
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(tableName(table), matches(field));
    return singleValue(m_connection->database, sql, {value}).isValid();
}

bool ResultsDatabase::DeleteRecord(Field field, const QString& value, Table table)
{
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE rowid = (%2)").arg(tableName(table), firstMatchId(table, field));
    return runStatement(m_connection->database, sql, {value}).numRowsAffected() > 0;
}

void ResultsDatabase::IncrementChecks(Field field, const QString& value, Table table)
{
    QSqlDatabase& database = m_connection->database;
    const QString find =
        QStringLiteral("SELECT rowid, Checks, typeof(Checks) FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
            .arg(tableName(table), matches(field));
    Transaction transaction(database);
    qint64 id = 0;
    int checks = 0;
    {
        QSqlQuery query = runStatement(database, find, {value});
        if (!query.next()) {
            return;
        }
        id = query.value(0).toLongLong();
        checks = checksAfterIncrement(query.value(1), query.value(2).toString());
    }
    runStatement(database, QStringLiteral("UPDATE %1 SET Checks = ? WHERE rowid = ?").arg(tableName(table)),
                 {checks, id});
    transaction.commit();
}

void ResultsDatabase::AddRecord(Table table, const NewRecord& record)
{
    QStringList fields{QStringLiteral("URL"), QStringLiteral("keyWord")};
    QVariantList values{record.URL, record.keyWord};
    if (record.Checks) {
        if (table != Table::Gone) {
            failDatabase(QStringLiteral("AddRecord"), QStringLiteral("table Current has no field Checks"));
        }
        if (*record.Checks < std::numeric_limits<qint16>::min() ||
            *record.Checks > std::numeric_limits<qint16>::max()) {
            failDatabase(QStringLiteral("AddRecord"), QStringLiteral("Checks does not fit the field"));
        }
        fields << QStringLiteral("Checks");
        values << *record.Checks;
    }
    QStringList placeholders;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        placeholders << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(tableName(table), fields.join(QStringLiteral(", ")),
                                 placeholders.join(QStringLiteral(", ")));
    runStatement(m_connection->database, sql, values);
}

// Walks by rowid, one query per record, so that no query is open while the
// visitor runs and a record deleted on the way is simply not found again.
// Records added during the walk lie past its end and are not visited.
void ResultsDatabase::KeywordRecords(Table table, const QString& keyword,
                                     const std::function<void(const Record&)>& visit)
{
    QSqlDatabase& database = m_connection->database;
    const QVariant lastId =
        singleValue(database, QStringLiteral("SELECT max(rowid) FROM %1").arg(tableName(table)));
    if (lastId.isNull()) {
        return;
    }
    const QString next = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND rowid > ? AND rowid <= ? "
                                        "ORDER BY rowid LIMIT 1")
                             .arg(recordColumns(table), tableName(table), matches(Field::keyWord));
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        Record record;
        {
            QSqlQuery query = runStatement(database, next, {keyword, after, lastId});
            if (!query.next()) {
                return;
            }
            record = readRecord(table, query);
        }
        after = record.id;
        visit(record);
    }
}

void ResultsDatabase::ClearTable(Table table)
{
    runStatement(m_connection->database, QStringLiteral("DELETE FROM %1").arg(tableName(table)));
}

QList<Record> ResultsDatabase::records(Table table)
{
    QSqlQuery query = runStatement(
        m_connection->database,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(recordColumns(table), tableName(table)));
    QList<Record> all;
    while (query.next()) {
        all << readRecord(table, query);
    }
    if (query.lastError().isValid()) {
        failDatabase(QStringLiteral("records"), query.lastError());
    }
    return all;
}

} // namespace qv
