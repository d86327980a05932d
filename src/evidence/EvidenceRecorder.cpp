/*
 * Takes each page's verdict and writes one timeline row for it, with a copy of the fetched
 * exchange when the page is worth one. The web hands over the exchange, the archive stores it, and
 * the location it gives back goes into the row. pageChecked() has to run before the web fetches
 * another page, as only its last exchange is asked for. Timeline failures are caught and turned
 * into notes, so they do not interrupt the caller. historyOf() reads the same timeline back as a
 * summary and remembers it.
 */
#include "evidence/EvidenceRecorder.h"

#include "core/PageListings.h"
#include "core/PageSource.h"
#include "core/StepFailure.h"
#include "evidence/EvidenceExport.h"
#include "store/ResultsDatabase.h"

namespace qv {

namespace {

constexpr int mostProblemsNoted = 20;

bool confirmedVerdict(PageVerdict verdict)
{
    return verdict == PageVerdict::New || verdict == PageVerdict::StillThere ||
           verdict == PageVerdict::Returned;
}

} // namespace

// The web and the database are held by reference and the listings by a bare pointer, so all three
// have to outlive the recorder. The listings may be null; pages are then kept with no sources.
EvidenceRecorder::EvidenceRecorder(PageSource& web, ResultsDatabase& database, const QString& folder,
                                   KeptPages kept, const SearchFacts& search, const PageListings* listings)
    : m_web(web), m_database(database), m_timeline(database), m_archive(folder, search), m_keptPages(kept),
      m_search(search), m_listings(listings)
{}

// Repeats are dropped, and so is every new problem once the limit is reached: one lasting fault
// would otherwise add a line for each page.
void EvidenceRecorder::note(const QString& problem)
{
    if (m_problems.size() < mostProblemsNoted && !m_problems.contains(problem)) {
        m_problems << problem;
    }
}

bool EvidenceRecorder::worthKeeping(const PageOutcome& outcome)
{
    if (!confirmedVerdict(outcome.verdict)) {
        return false;
    }
    if (outcome.verdict != PageVerdict::StillThere || m_keptPages == KeptPages::EveryConfirmed) {
        return true;
    }
    if (!m_database.isOpen()) {
        return false; // nothing to compare with
    }
    try {
        // A Still There page is kept when it has no earlier copy or its excerpt differs from the
        // one lastKept() gives. If the timeline cannot be read, the page goes without a copy.
        const std::optional<TimelineRow> last = m_timeline.lastKept(outcome.address);
        return !last || last->excerpt != outcome.excerpt;
    } catch (const StepFailure& failure) {
        note(QStringLiteral("The timeline could not be read (%1).").arg(failure.description()));
        return false;
    }
}

std::optional<EvidenceLocation> EvidenceRecorder::keep(const PageOutcome& outcome)
{
    // The address check keeps the exchange of another page from being stored under this one.
    const SharedExchange exchange = m_web.lastExchange();
    if (!exchange || exchange->requestedAddress != outcome.address) {
        return std::nullopt; // this web keeps no copies
    }
    const QStringList sources =
        m_listings ? m_listings->sourcesOf(outcome.keyword, outcome.address) : QStringList();
    const PageFacts page{outcome.keyword, outcome.excerpt, verdictTitle(outcome.verdict), sources};
    std::optional<EvidenceLocation> location = m_archive.keep(*exchange, page);
    if (location) {
        ++m_kept;
    } else {
        note(
            QStringLiteral("A page's copy could not be kept in the evidence (%1).").arg(m_archive.problem()));
    }
    return location;
}

void EvidenceRecorder::pageChecked(const PageOutcome& outcome)
{
    TimelineRow row;
    row.URL = outcome.address;
    row.keyWord = outcome.keyword;
    row.checkedAt = QDateTime::currentDateTimeUtc();
    row.searchStarted = m_search.started;
    row.outcome = verdictTitle(outcome.verdict);
    row.reason = outcome.reason;
    row.excerpt = outcome.excerpt;
    // The copy comes before the row, because the row carries its location. If keeping fails, the
    // row is still written, without evidence.
    if (worthKeeping(outcome)) {
        row.evidence = keep(outcome);
    }
    // Only the row depends on a writable database; a copy made above stays in the archive either
    // way.
    if (!m_database.isOpen() || m_database.isReadOnly()) {
        return;
    }
    try {
        m_timeline.append(row);
    } catch (const StepFailure& failure) {
        note(QStringLiteral("The timeline could not be written (%1).").arg(failure.description()));
    }
}

std::optional<PageHistorySummary> EvidenceRecorder::historyOf(const QString& address)
{
    if (!m_database.isOpen()) {
        return std::nullopt;
    }
    QList<TimelineRow> rows;
    try {
        rows = m_timeline.rowsOf(address);
    } catch (const StepFailure& failure) {
        note(QStringLiteral("The timeline could not be read (%1).").arg(failure.description()));
        return std::nullopt;
    }
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    PageHistorySummary history{{}, firstSeen(rows), timesGone(rows), timesReturned(rows)};
    // The last row with a copy wins, so with rows oldest first the summary names the newest one.
    // It stays empty when no row has a copy.
    for (const TimelineRow& row : rows) {
        if (row.evidence) {
            history.recordId = row.evidence->recordId;
        }
    }
    // Only pages with at least one row get here; asking again for an address replaces its entry.
    m_histories.insert(address, history);
    return history;
}

} // namespace qv
