#pragma once

#include "core/PageOutcomes.h"
#include "evidence/EvidenceArchive.h"

#include <QStringList>

namespace qv {

class PageListings;
class PageSource;
class ResultsDatabase;

// What the evidence keeps.
enum class KeptPages
{
    FindsAndChanges, // New This Time, Returned, and a page whose excerpt changed since its last copy
    EveryConfirmed,  // besides, every Still There page
};

// Writes each verified page's row of the timeline and, for the pages worth
// it, a copy of what its fetch got, taken from the web it was fetched
// through: it never fetches, and the outcome is verification's. The
// listings, when given, name the sources that listed each page.
class EvidenceRecorder : public PageOutcomeSink
{
public:
    EvidenceRecorder(PageSource& web, ResultsDatabase& database, const QString& folder, KeptPages kept,
                     const SearchFacts& search, const PageListings* listings = nullptr);

    void pageChecked(const PageOutcome& outcome) override;
    std::optional<PageHistorySummary> historyOf(const QString& address) override;
    // The histories told so far.
    const PageHistories& histories() const { return m_histories; }

    // What could not be kept or noted, one line each.
    const QStringList& problems() const { return m_problems; }
    int keptCount() const { return m_kept; }
    EvidenceArchive& archive() { return m_archive; }

private:
    bool worthKeeping(const PageOutcome& outcome);
    std::optional<EvidenceLocation> keep(const PageOutcome& outcome);
    void note(const QString& problem);

    PageSource& m_web;
    ResultsDatabase& m_database;
    PageTimeline m_timeline;
    EvidenceArchive m_archive;
    KeptPages m_keptPages;
    SearchFacts m_search;
    const PageListings* m_listings;
    PageHistories m_histories;
    QStringList m_problems;
    int m_kept = 0;
};

} // namespace qv
