#include "store/ResultsDatabase.h"

#include "core/StepFailure.h"
#include "store/DatabaseFailure.h"
#include "store/DatabaseFile.h"
#include "store/PreparedStatements.h"
#include "store/RecordStatements.h"
#include "store/ResultsSchema.h"
#include "store/UnicodeNoCase.h"
#include "store/UrlIndex.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>

namespace qv {

namespace {

using Locking = PreparedTransaction::Locking;
using Nesting = PreparedTransaction::Nesting;

// How long an operation waits for another program's lock before it fails.
constexpr int BusyTimeoutMilliseconds = 2000;

QString uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("qv-results-%1").arg(next++);
}

QVariant rowidOrNull(std::optional<qint64> id)
{
    return id ? QVariant(*id) : QVariant();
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

// Only a column of text affinity holds a text value exactly as it was
// stored, so that the value compares by the collation alone.
bool urlHasTextAffinity(PreparedStatements& sql, Table table)
{
    const QString type =
        sql.value(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = 'URL' COLLATE NOCASE"),
                  {tableName(table)})
            .toString()
            .toUpper();
    return !type.contains(QStringLiteral("INT")) &&
           (type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("CLOB")) ||
            type.contains(QStringLiteral("TEXT")));
}

} // namespace

struct ResultsDatabase::Connection
{
    QString name = uniqueConnectionName();
    QSqlDatabase database;
    QString openError;
    std::unique_ptr<PreparedStatements> statements;
    bool readOnly = false;
    // Why the engine would not write to a file whose mode allows it.
    QString readOnlyReason;
    bool writeAheadLog = false;
    CaseFolding folding = CaseFolding::Ascii;
    std::optional<qint64> dataVersion;
    // The transaction in which dataVersion was last read: no other program's
    // change can appear while it lasts.
    std::optional<quint64> versionReadIn;
    UrlIndex currentIndex{Table::Current};
    UrlIndex goneIndex{Table::Gone};
    bool currentIndexable = false;
    bool goneIndexable = false;
    // While a OneCommit lives: the transaction the operations share, begun
    // by the first of them.
    bool sharing = false;
    std::optional<PreparedTransaction> shared;
    bool sharedLost = false;

    PreparedStatements& sql()
    {
        if (!statements) {
            failDatabase(QStringLiteral("Results database"), QStringLiteral("the database is not open"));
        }
        return *statements;
    }
    UrlIndex& index(Table table) { return table == Table::Current ? currentIndex : goneIndex; }
    bool indexable(Table table) const { return table == Table::Current ? currentIndexable : goneIndexable; }

    // A write-ahead log lets a reader past another program's write lock; the
    // readers take the lock too, so that they wait for such a program as they
    // do with a rollback journal.
    Locking forReading() const { return writeAheadLog && !readOnly ? Locking::Immediate : Locking::Deferred; }
    // A read-only connection cannot take the write lock; its writes fail.
    Locking forWriting() const { return readOnly ? Locking::Deferred : Locking::Immediate; }

    // The transaction of one operation; while a OneCommit lives, a part of
    // the shared one, which the first operation begins.
    PreparedTransaction transaction(Locking locking, Nesting nesting = Nesting::Join)
    {
        if (sharing && !sql().inTransaction()) {
            if (shared) {
                // SQLite ended the shared one after a failure (a full disk,
                // an I/O error): what it held is undone.
                shared.reset();
                forgetIndexes();
                sharedLost = true;
            }
            shared.emplace(sql(), forWriting());
        }
        return PreparedTransaction(sql(), locking, nesting);
    }

    void forgetIndexes()
    {
        currentIndex.invalidate();
        goneIndex.invalidate();
    }

    // Inside a transaction: drops the indexes when another connection has
    // changed the file since the last transaction.
    void catchUp()
    {
        if (versionReadIn == sql().transactionsBegun()) {
            return;
        }
        PreparedStatements::Run version = sql().run(QStringLiteral("PRAGMA data_version"));
        if (!version.next()) {
            failDatabase(QStringLiteral("PRAGMA data_version"), QStringLiteral("no value"));
        }
        const qint64 seen = version.query().value(0).toLongLong();
        if (dataVersion != seen) {
            forgetIndexes();
            dataVersion = seen;
        }
        versionReadIn = sql().transactionsBegun();
    }

    bool rowMatches(Table table, qint64 id, const QString& url)
    {
        PreparedStatements::Run check = sql().run(rowMatchesStatement(table), {id, url});
        return check.next();
    }

    std::optional<qint64> indexedFirstMatch(Table table, const QString& url)
    {
        UrlIndex& urls = index(table);
        bool rebuilt = false;
        if (!urls.isBuilt()) {
            urls.build(sql(), folding);
            rebuilt = true;
        }
        for (;;) {
            bool stale = false;
            for (const qint64 id : urls.rows(url)) {
                if (rowMatches(table, id, url)) {
                    return id;
                }
                stale = true;
                if (!rebuilt) {
                    break;
                }
            }
            if (!stale || rebuilt) {
                return std::nullopt;
            }
            urls.build(sql(), folding);
            rebuilt = true;
        }
    }

    std::optional<qint64> scannedFirstMatch(Table table, Field field, const QString& value)
    {
        PreparedStatements::Run scan =
            sql().run(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                          .arg(tableName(table), matches(field)),
                      {value});
        return scan.next() ? std::optional<qint64>(scan.query().value(0).toLongLong()) : std::nullopt;
    }

    bool usesIndex(Table table, Field field, const QString& value) const
    {
        return field == Field::URL && indexable(table) && isRegularText(value);
    }

    // Inside a transaction: the first record in stored order whose field
    // equals the value.
    std::optional<qint64> firstMatch(Table table, Field field, const QString& value)
    {
        catchUp();
        return usesIndex(table, field, value) ? indexedFirstMatch(table, value)
                                              : scannedFirstMatch(table, field, value);
    }

    void forgetDeleted(Table table, Field field, const QString& value, qint64 id)
    {
        if (usesIndex(table, field, value)) {
            index(table).remove(value, id);
        } else {
            index(table).invalidate();
        }
    }

    void reset()
    {
        shared.reset();
        sharing = sharedLost = false;
        statements.reset();
        forgetIndexes();
        dataVersion.reset();
        versionReadIn.reset();
        folding = CaseFolding::Ascii;
        writeAheadLog = false;
        readOnly = false;
        readOnlyReason.clear();
        currentIndexable = goneIndexable = false;
        if (!database.isValid()) {
            return;
        }
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    // Opens the file for reading and writing, or for reading only. When the
    // engine refuses writing to a file opened for both (a file of another
    // user, an unchangeable file or file system, a folder where the journal
    // cannot be made), `cannotWrite` receives its reason and the open fails,
    // so that the caller can open it for reading only.
    bool openAs(const QFileInfo& file, bool forReadingOnly, bool creating, QString* cannotWrite = nullptr)
    {
        readOnly = forReadingOnly;
        const QString fileName = connectionFileName(file, readOnly);
        QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMilliseconds)};
        if (readOnly) {
            options << QStringLiteral("QSQLITE_OPEN_READONLY");
        }
        if (fileName.startsWith(QStringLiteral("file:"))) {
            options << QStringLiteral("QSQLITE_OPEN_URI");
        }
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(fileName);
        database.setConnectOptions(options.join(QLatin1Char(';')));
        if (!database.open()) {
            const QString reason = database.lastError().text();
            reset();
            openError = reason.isEmpty() ? QStringLiteral("cannot open the file") : reason;
            return false;
        }
        statements = std::make_unique<PreparedStatements>(database);
        try {
            prepare(creating);
        } catch (const StepFailure& failure) {
            reset();
            openError = failure.description();
            // Another program's lock says nothing of the right to write.
            if (cannotWrite && failure.kind() == FailureKind::Database) {
                *cannotWrite = failure.description();
            }
            return false;
        }
        return true;
    }

    void prepare(bool creating)
    {
        // A file of our own keeps a write-ahead log: a change is saved by
        // appending it, and synced to disk only when the log is copied back.
        if (creating && !readOnly) {
            sql().run(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
        writeAheadLog =
            sql().value(QStringLiteral("PRAGMA journal_mode")).toString() == QStringLiteral("wal");
        if (writeAheadLog && !readOnly) {
            sql().run(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
        PreparedTransaction waitForWriters(sql(), forReading());
        waitForWriters.commit();
        const QString problem = layoutProblem(sql());
        if (!problem.isEmpty()) {
            failDatabase(QStringLiteral("Results database"),
                         QStringLiteral("not a results database: ") + problem);
        }
        if (!readOnly) {
            tryWriting();
        }
        createMissingTables(sql());
        if (!tablesHaveIndexes(sql()) && installUnicodeNoCase(database)) {
            folding = CaseFolding::Unicode;
        }
        currentIndexable = urlHasTextAffinity(sql(), Table::Current);
        goneIndexable = urlHasTextAffinity(sql(), Table::Gone);
    }

    // The mode bits may allow writing where the engine cannot write: only
    // a change, undone at once, shows it. Rewriting the header's user
    // version with its own value makes the engine take the write lock and
    // make its journal, and changes nothing.
    void tryWriting()
    {
        PreparedTransaction probe(sql(), Locking::Immediate);
        const qlonglong version = sql().value(QStringLiteral("PRAGMA user_version")).toLongLong();
        sql().run(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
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
    const bool creating = !file.exists();
    Connection& c = *m_connection;
    if (isWriteProtected(file)) {
        return c.openAs(file, true, creating);
    }
    QString cannotWrite;
    if (c.openAs(file, false, creating, &cannotWrite)) {
        return true;
    }
    if (creating || cannotWrite.isEmpty() || !c.openAs(file, true, false)) {
        return false;
    }
    c.readOnlyReason = cannotWrite;
    return true;
}

bool ResultsDatabase::isReadOnly() const
{
    return isOpen() && m_connection->readOnly;
}

QString ResultsDatabase::readOnlyReason() const
{
    return isReadOnly() ? m_connection->readOnlyReason : QString();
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
    m_connection->reset();
    m_connection->openError.clear();
}

bool ResultsDatabase::RecordExists(Field field, const QString& value, Table table)
{
    Connection& c = *m_connection;
    PreparedTransaction transaction = c.transaction(c.forReading());
    const bool found = c.firstMatch(table, field, value).has_value();
    transaction.commit();
    return found;
}

bool ResultsDatabase::DeleteRecord(Field field, const QString& value, Table table)
{
    Connection& c = *m_connection;
    PreparedTransaction transaction = c.transaction(c.forWriting());
    const std::optional<qint64> id = c.firstMatch(table, field, value);
    // Run also without a match, so that a file that cannot be written fails
    // alike whether or not the record is there.
    bool deleted = false;
    {
        PreparedStatements::Run remove = c.sql().run(deleteStatement(table), {rowidOrNull(id)});
        deleted = remove.query().numRowsAffected() > 0;
    }
    transaction.commit();
    if (deleted) {
        c.forgetDeleted(table, field, value, *id);
    }
    return deleted;
}

void ResultsDatabase::IncrementChecks(Field field, const QString& value, Table table)
{
    Connection& c = *m_connection;
    PreparedTransaction transaction = c.transaction(c.forWriting());
    const std::optional<qint64> id = c.firstMatch(table, field, value);
    int checks = 0;
    {
        // Run also without a match, so that a table without Checks fails.
        PreparedStatements::Run read = c.sql().run(
            QStringLiteral("SELECT Checks, typeof(Checks) FROM %1 WHERE rowid = ?").arg(tableName(table)),
            {rowidOrNull(id)});
        if (!read.next()) {
            return;
        }
        checks = checksAfterIncrement(read.query().value(0), read.query().value(1).toString());
    }
    c.sql().run(QStringLiteral("UPDATE %1 SET Checks = ? WHERE rowid = ?").arg(tableName(table)),
                {checks, *id});
    transaction.commit();
}

void ResultsDatabase::AddRecord(Table table, const NewRecord& record)
{
    Connection& c = *m_connection;
    QVariantList values{record.URL, record.keyWord};
    if (record.Checks) {
        if (table != Table::Gone) {
            failDatabase(QStringLiteral("AddRecord"), QStringLiteral("table Current has no field Checks"));
        }
        if (*record.Checks < std::numeric_limits<qint16>::min() ||
            *record.Checks > std::numeric_limits<qint16>::max()) {
            failDatabase(QStringLiteral("AddRecord"), QStringLiteral("Checks does not fit the field"));
        }
        values << *record.Checks;
    }
    PreparedTransaction transaction = c.transaction(c.forWriting());
    qint64 id = 0;
    {
        PreparedStatements::Run insert =
            c.sql().run(insertStatement(table, record.Checks.has_value()), values);
        id = insert.query().lastInsertId().toLongLong();
    }
    transaction.commit();
    if (record.URL.isNull()) {
        c.index(table).invalidate();
    } else {
        c.index(table).add(record.URL, id);
    }
}

// Walks by rowid, one query per record, so that no query is open while the
// visitor runs and a record deleted on the way is simply not found again.
// Each query goes on from the record before, so the walk reads the table once.
// Records added during the walk lie past its end and are not visited.
void ResultsDatabase::KeywordRecords(Table table, const QString& keyword,
                                     const std::function<void(const Record&)>& visit)
{
    Connection& c = *m_connection;
    auto inTransaction = [&c](auto&& read) {
        PreparedTransaction transaction = c.transaction(c.forReading());
        auto result = read();
        transaction.commit();
        return result;
    };
    const QVariant lastId = inTransaction([&] {
        PreparedStatements::Run last =
            c.sql().run(QStringLiteral("SELECT max(rowid) FROM %1").arg(tableName(table)));
        return last.next() ? last.query().value(0) : QVariant();
    });
    if (lastId.isNull()) {
        return;
    }
    const QString next = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND rowid > ? AND rowid <= ? "
                                        "ORDER BY rowid LIMIT 1")
                             .arg(recordColumns(table), tableName(table), matches(Field::keyWord));
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const std::optional<Record> record = inTransaction([&] {
            PreparedStatements::Run query = c.sql().run(next, {keyword, after, lastId});
            return query.next() ? std::optional<Record>(readRecord(table, query.query())) : std::nullopt;
        });
        if (!record) {
            return;
        }
        after = record->id;
        visit(*record);
    }
}

void ResultsDatabase::ClearTables()
{
    Connection& c = *m_connection;
    PreparedTransaction transaction = c.transaction(c.forWriting(), Nesting::Savepoint);
    for (const Table table : {Table::Gone, Table::Current}) {
        c.sql().run(QStringLiteral("DELETE FROM %1").arg(tableName(table)));
    }
    transaction.commit();
    c.index(Table::Gone).setEmpty();
    c.index(Table::Current).setEmpty();
}

ResultsDatabase::OneCommit::OneCommit(ResultsDatabase& database) : m_database(database)
{
    m_database.m_connection->sharing = true;
    m_database.m_connection->sharedLost = false;
}

ResultsDatabase::OneCommit::~OneCommit()
{
    try {
        commit();
    } catch (const StepFailure&) {
        // Nothing may leave a destructor; commit() is called where a failure counts.
    }
}

void ResultsDatabase::OneCommit::commit()
{
    Connection& c = *m_database.m_connection;
    if (!c.sharing) {
        return;
    }
    c.sharing = false;
    if (c.shared && !c.sql().inTransaction()) {
        // SQLite ended it after a failure: what it held is undone.
        c.shared.reset();
        c.forgetIndexes();
        c.sharedLost = true;
    }
    if (c.shared) {
        // A failed COMMIT is rolled back: the indexes stay only when it succeeds.
        struct RollBack
        {
            Connection& c;
            bool committed = false;
            ~RollBack()
            {
                c.shared.reset();
                if (!committed) {
                    c.forgetIndexes();
                }
            }
        } end{c};
        c.shared->commit();
        end.committed = true;
    }
    if (c.sharedLost) {
        c.sharedLost = false;
        failDatabase(QStringLiteral("COMMIT"),
                     QStringLiteral("SQLite undid the changes after a failure; the later ones are saved"));
    }
}

void ResultsDatabase::OneCommit::rollBack()
{
    Connection& c = *m_database.m_connection;
    c.sharing = false;
    c.sharedLost = false;
    if (c.shared) {
        c.shared.reset();
        c.forgetIndexes();
    }
}

void ResultsDatabase::operation(bool writing, const std::function<void(PreparedStatements&)>& work)
{
    Connection& c = *m_connection;
    PreparedTransaction transaction =
        c.transaction(writing ? c.forWriting() : c.forReading(), Nesting::Savepoint);
    work(c.sql());
    transaction.commit();
}

QList<Record> ResultsDatabase::records(Table table)
{
    Connection& c = *m_connection;
    PreparedStatements::Run query = c.sql().run(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(recordColumns(table), tableName(table)));
    QList<Record> all;
    while (query.next()) {
        all << readRecord(table, query.query());
    }
    return all;
}

} // namespace qv
