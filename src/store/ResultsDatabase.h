#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qv {

class PreparedStatements;

enum class Table
{
    Current,
    Gone
};
enum class Field
{
    URL,
    keyWord,
    Checks
};

struct Record
{
    qint64 id = 0; // position in stored order
    QString URL;
    QString keyWord;
    int Checks = 0; // Gone only
};

struct NewRecord
{
    QString URL;
    QString keyWord;
    std::optional<int> Checks; // Gone only; the table's default (0) when not given
};

// The history of earlier searches in "QVN.mdb": the tables Current (URL,
// keyWord) and Gone (URL, keyWord, Checks). Text compares without regard to
// letter case; every lookup works on the first matching record in stored
// order; every change is saved at once. Every operation throws a Database
// StepFailure when it cannot be carried out, also when the file could not be
// opened.
class ResultsDatabase
{
public:
    ResultsDatabase();
    ~ResultsDatabase();
    ResultsDatabase(const ResultsDatabase&) = delete;
    ResultsDatabase& operator=(const ResultsDatabase&) = delete;

    static QString defaultFileName() { return QStringLiteral("QVN.mdb"); }

    // Opens the file, creating it and its tables when they are missing. An
    // existing file that cannot be opened as a results database is never
    // replaced or truncated: open returns false and every operation fails.
    bool open(const QString& filePath = defaultFileName());
    bool isOpen() const;
    // Open, but write-protected: every change fails. The mode bits decide,
    // and then the engine: a file they allow to be written is opened for
    // reading only when the engine cannot write it.
    bool isReadOnly() const;
    // Why the engine could not write to a file whose mode allows it; "" when
    // the mode bits protect it, or it is not read-only.
    QString readOnlyReason() const;
    QString openError() const;
    void close();

    bool RecordExists(Field field, const QString& value, Table table);
    bool DeleteRecord(Field field, const QString& value, Table table);
    void IncrementChecks(Field field, const QString& value, Table table);
    void AddRecord(Table table, const NewRecord& record);
    // Visits, in stored order, every record whose keyWord equals the keyword.
    // The visitor may delete the record it visits; the walk goes on with the
    // record after it.
    void KeywordRecords(Table table, const QString& keyword, const std::function<void(const Record&)>& visit);
    // Gone, then Current, in one transaction: both are erased or neither is.
    void ClearTables();

    // Every record of the table in stored order.
    QList<Record> records(Table table);

    // Runs `work` on the file's connection as one operation, all or nothing,
    // inside a OneCommit's transaction while one lives: for the tables that
    // other parts of the program keep beside Current and Gone.
    void operation(bool writing, const std::function<void(PreparedStatements&)>& work);

    // The operations run while one lives share one transaction, which the
    // first of them begins (taking the write lock) and commit() ends: the
    // lookups and changes of one page then cost one commit instead of one
    // each. Until then other programs see none of them and cannot write, so
    // commit before anything that waits, such as the next fetch. A failing
    // operation is undone alone, as without it. commit() throws a Database
    // StepFailure when the changes could not be committed, also when SQLite
    // undid them after a failure (a full disk, an I/O error). Ending
    // uncommitted commits too, but says nothing of a failure.
    class OneCommit
    {
    public:
        explicit OneCommit(ResultsDatabase& database);
        ~OneCommit();
        OneCommit(const OneCommit&) = delete;
        OneCommit& operator=(const OneCommit&) = delete;

        void commit();
        // Undoes every change made since it began, so that a page whose
        // changes could not all be made keeps the history it had.
        void rollBack();

    private:
        ResultsDatabase& m_database;
    };

private:
    struct Connection;
    Connection* m_connection = nullptr;
};

} // namespace qv
