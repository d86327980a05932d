#pragma once

#include "core/PageHistorySummary.h"

#include <QStringList>
#include <memory>

namespace qv {

class EvidenceRecorder;
class MainForm;
class PageListings;
class ModernFetcher;
class PageSource;
class ResultsDatabase;
class SettingsStore;
struct Context;

// The evidence of one search: the timeline's rows and the kept copies, when
// the settings turn the archive on for the search's mode. Only the modern
// fetch keeps what it got; on the classic web the timeline alone is kept.
class SearchEvidence
{
public:
    SearchEvidence();
    ~SearchEvidence();
    SearchEvidence(const SearchEvidence&) = delete;
    SearchEvidence& operator=(const SearchEvidence&) = delete;

    // Before the search: tells verification's outcomes to the recorder (or
    // to nothing, with the archive off) and has the modern fetch, when
    // given, keep what it got. The listings, filled as the search goes,
    // name in each copy the sources that listed the page.
    void begin(SettingsStore& store, const MainForm& form, PageSource& web, ResultsDatabase& database,
               ModernFetcher* modernFetch, const PageListings* listings, Context& context);
    // After it: keeps the folder within its bound and lets the files go.
    // Returns what could not be kept or done, one line each.
    QStringList end(Context& context, ResultsDatabase& database);

    // The copies the last search kept.
    int keptCount() const { return m_keptCount; }
    // What the timeline said of the last search's pages.
    const PageHistories& histories() const { return m_histories; }

private:
    std::unique_ptr<EvidenceRecorder> m_recorder;
    ModernFetcher* m_modernFetch = nullptr;
    qint64 m_bound = 0;
    int m_keptCount = 0;
    PageHistories m_histories;
};

} // namespace qv
