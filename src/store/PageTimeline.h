#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv {

class ResultsDatabase;

// Where a page's kept copy lies: the records of one fetch, side by side in
// one evidence file.
struct EvidenceLocation
{
    QString recordId;  // the response record's WARC-Record-ID, "urn:uuid:..."
    QString file;      // relative to the evidence folder: "2027-01.warc.gz"
    qint64 offset = 0; // where its first record begins
    qint64 length = 0; // the bytes of its records together
};

// One page in one search.
struct TimelineRow
{
    qint64 id = 0;
    QString URL;
    QString keyWord;
    QDateTime checkedAt;     // UTC
    QDateTime searchStarted; // UTC
    QString outcome;         // "New This Time", "Still There", "Gone", "Returned", "Could Not Be Checked"
    QString reason;          // why it could not be checked, or the Gone list's note
    QString excerpt;
    std::optional<EvidenceLocation> evidence;
};

// The history of every page, search by search, in the results database's
// table PageTimeline beside Current and Gone. Older copies of the program
// do not know the table and leave it alone; it is made with its first row.
// Every operation throws a Database StepFailure when it cannot be carried
// out.
class PageTimeline
{
public:
    explicit PageTimeline(ResultsDatabase& database) : m_database(database) {}

    void append(const TimelineRow& row);
    // The page's rows, oldest first; none while the table does not exist.
    QList<TimelineRow> rowsOf(const QString& address);
    // The page's last row with a kept copy.
    std::optional<TimelineRow> lastKept(const QString& address);
    // Every kept copy, oldest first, with whether it is the first of a page
    // that Current or Gone still holds.
    QList<std::pair<EvidenceLocation, bool>> keptCopies();
    // The copy now lies elsewhere.
    void moveEvidence(const QString& recordId, const QString& file, qint64 offset);
    // The copies in the file are no more.
    void forgetEvidenceIn(const QString& file);

private:
    bool exists();

    ResultsDatabase& m_database;
};

} // namespace qv
