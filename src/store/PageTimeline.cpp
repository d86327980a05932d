/*
 * Keeps the history of pages in one SQLite table, each statement run inside an operation of the
 * results database, opened with true for changes and false for reads. append creates the table
 * when needed, so the reading methods first ask exists and return nothing without it. The rowid
 * gives the order of the rows, and a NULL recordId marks a row without a kept copy; the queries
 * for copies rest on that mark.
 */
#include "store/PageTimeline.h"

#include "store/PreparedStatements.h"
#include "store/ResultsDatabase.h"

#include <QSqlQuery>

namespace qv {

namespace {

// Addresses compare exactly: the table's index then needs no collation of
// this program's own.
const QString createTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS PageTimeline (URL TEXT, keyWord TEXT, checkedAt TEXT, searchStarted TEXT, "
    "outcome TEXT, reason TEXT, excerpt TEXT, recordId TEXT, evidenceFile TEXT, evidenceOffset INTEGER, "
    "evidenceLength INTEGER)");
// Serves the lookups by URL in rowsOf and lastKept.
const QString createIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS PageTimelineByURL ON PageTimeline (URL)");
// readRow takes these by position, rowid being 0 and evidenceLength 11, so a change of order here
// must be made there too.
const QString columns = QStringLiteral("rowid, URL, keyWord, checkedAt, searchStarted, outcome, reason, "
                                       "excerpt, recordId, evidenceFile, evidenceOffset, evidenceLength");

// Stored in UTC with milliseconds: 14:00 at two hours ahead of UTC is kept as 12:00:00.000Z.
QString stamp(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromStamp(const QString& text)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Marks the time as UTC without moving the clock, so that a stamp with no zone letter is not
    // taken for local time.
    when.setTimeSpec(Qt::UTC);
    return when;
}

TimelineRow readRow(const QSqlQuery& query)
{
    TimelineRow row;
    row.id = query.value(0).toLongLong();
    row.URL = query.value(1).toString();
    row.keyWord = query.value(2).toString();
    row.checkedAt = fromStamp(query.value(3).toString());
    row.searchStarted = fromStamp(query.value(4).toString());
    row.outcome = query.value(5).toString();
    row.reason = query.value(6).toString();
    row.excerpt = query.value(7).toString();
    // NULL reads as an empty text, so a row without a copy leaves `evidence` unset instead of
    // holding blank fields.
    if (!query.value(8).toString().isEmpty()) {
        row.evidence = EvidenceLocation{query.value(8).toString(), query.value(9).toString(),
                                        query.value(10).toLongLong(), query.value(11).toLongLong()};
    }
    return row;
}

// An empty QVariant is bound as NULL. An empty text would not do: it passes the IS NOT NULL tests
// and would count as a kept copy.
QVariant textOrNull(const std::optional<EvidenceLocation>& evidence, QString EvidenceLocation::*field)
{
    return evidence ? QVariant((*evidence).*field) : QVariant();
}

} // namespace

// Runs an operation of its own, which is why callers ask before they open theirs.
bool PageTimeline::exists()
{
    bool found = false;
    m_database.operation(false, [&](PreparedStatements& sql) {
        found = sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name "
                                         "= 'PageTimeline'"))
                    .toInt() > 0;
    });
    return found;
}

void PageTimeline::append(const TimelineRow& row)
{
    m_database.operation(true, [&](PreparedStatements& sql) {
        // Both statements do nothing once the table and index exist. The table has to come first,
        // as the index is made on it.
        sql.run(createTable);
        sql.run(createIndex);
        // The values follow the order of the named columns. row.id is not among them: SQLite
        // assigns the rowid.
        sql.run(QStringLiteral("INSERT INTO PageTimeline (URL, keyWord, checkedAt, searchStarted, outcome, "
                               "reason, excerpt, recordId, evidenceFile, evidenceOffset, evidenceLength) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {row.URL, row.keyWord, stamp(row.checkedAt), stamp(row.searchStarted), row.outcome,
                 row.reason, row.excerpt, textOrNull(row.evidence, &EvidenceLocation::recordId),
                 textOrNull(row.evidence, &EvidenceLocation::file),
                 row.evidence ? QVariant(row.evidence->offset) : QVariant(),
                 row.evidence ? QVariant(row.evidence->length) : QVariant()});
    });
}

QList<TimelineRow> PageTimeline::rowsOf(const QString& address)
{
    QList<TimelineRow> rows;
    if (!exists()) {
        return rows;
    }
    m_database.operation(false, [&](PreparedStatements& sql) {
        // Sorted by the order of appending, not by checkedAt. Addresses that differ only in letter
        // case are different pages.
        PreparedStatements::Run query =
            sql.run(QStringLiteral("SELECT %1 FROM PageTimeline WHERE URL = ? ORDER BY rowid").arg(columns),
                    {address});
        while (query.next()) {
            rows << readRow(query.query());
        }
    });
    return rows;
}

std::optional<TimelineRow> PageTimeline::lastKept(const QString& address)
{
    std::optional<TimelineRow> row;
    if (!exists()) {
        return row;
    }
    m_database.operation(false, [&](PreparedStatements& sql) {
        // Later rows without a copy are skipped: if row 3 has one and row 7 has none, row 3 is
        // returned.
        PreparedStatements::Run query =
            sql.run(QStringLiteral("SELECT %1 FROM PageTimeline WHERE URL = ? AND recordId IS NOT NULL "
                                   "ORDER BY rowid DESC LIMIT 1")
                        .arg(columns),
                    {address});
        if (query.next()) {
            row = readRow(query.query());
        }
    });
    return row;
}

QList<std::pair<EvidenceLocation, bool>> PageTimeline::keptCopies()
{
    QList<std::pair<EvidenceLocation, bool>> copies;
    if (!exists()) {
        return copies;
    }
    m_database.operation(false, [&](PreparedStatements& sql) {
        // The fifth column is the flag. With copies in rows 4 and 9 of one page, min(rowid) picks
        // 4, so 4 is flagged if Current or Gone holds the URL, and 9 is not. Once row 4's copy is
        // forgotten, 9 becomes the first. The brackets around the OR matter, since AND binds
        // tighter and a later copy of a Gone page would otherwise be flagged.
        PreparedStatements::Run query = sql.run(QStringLiteral(
            "SELECT recordId, evidenceFile, evidenceOffset, evidenceLength, "
            "rowid IN (SELECT min(rowid) FROM PageTimeline WHERE recordId IS NOT NULL GROUP BY URL) "
            "AND (URL IN (SELECT URL FROM Current) OR URL IN (SELECT URL FROM Gone)) "
            "FROM PageTimeline WHERE recordId IS NOT NULL ORDER BY rowid"));
        while (query.next()) {
            const QSqlQuery& q = query.query();
            copies.append({EvidenceLocation{q.value(0).toString(), q.value(1).toString(),
                                            q.value(2).toLongLong(), q.value(3).toLongLong()},
                           q.value(4).toBool()});
        }
    });
    return copies;
}

void PageTimeline::moveEvidence(const QString& recordId, const QString& file, qint64 offset)
{
    m_database.operation(true, [&](PreparedStatements& sql) {
        // The length is left as stored, so the records must take up as many bytes in the new
        // place. Each row with this recordId is changed.
        sql.run(
            QStringLiteral("UPDATE PageTimeline SET evidenceFile = ?, evidenceOffset = ? WHERE recordId = ?"),
            {file, offset, recordId});
    });
}

void PageTimeline::forgetEvidenceIn(const QString& file)
{
    // The update would fail on a missing table, and without one there is nothing to forget.
    if (!exists()) {
        return;
    }
    m_database.operation(true, [&](PreparedStatements& sql) {
        // The row itself stays, so the page's history remains whole. All four fields are cleared
        // together, and the NULL recordId takes the row out of lastKept and keptCopies.
        sql.run(
            QStringLiteral("UPDATE PageTimeline SET recordId = NULL, evidenceFile = NULL, evidenceOffset = "
                           "NULL, evidenceLength = NULL WHERE evidenceFile = ?"),
            {file});
    });
}

} // namespace qv
