/*
 * Brackets one search with the recording of its evidence. begin() reads the settings and points
 * the context at a new recorder, which collects outcomes while the search runs; end() detaches it,
 * takes over its results and trims the folder. The context and the modern fetch are only borrowed,
 * so end() must run while both still exist.
 */
#include "app/SearchEvidence.h"

#include "core/Context.h"
#include "core/MainForm.h"
#include "evidence/EvidenceBound.h"
#include "evidence/EvidenceRecorder.h"
#include "settings/EvidenceSettings.h"
#include "store/ResultsDatabase.h"
#include "web/ModernFetcher.h"

#include <QCryptographicHash>

namespace qv {

namespace {

SearchFacts factsOf(const MainForm& form)
{
    // The keywords are hashed as one newline-joined text, so the same keywords in another order
    // give another hash.
    const QByteArray keywords = form.trademarks.entries().join(QLatin1Char('\n')).toUtf8();
    return SearchFacts{QDateTime::currentDateTimeUtc(),
                       QCryptographicHash::hash(keywords, QCryptographicHash::Sha256).toHex()};
}

} // namespace

SearchEvidence::SearchEvidence() = default;
SearchEvidence::~SearchEvidence() = default;

void SearchEvidence::begin(SettingsStore& store, const MainForm& form, PageSource& web,
                           ResultsDatabase& database, ModernFetcher* modernFetch,
                           const PageListings* listings, Context& context)
{
    // Cleared before the settings are read, so a search with the archive off does not show the
    // previous one's counts and histories.
    m_recorder.reset();
    m_keptCount = 0;
    m_histories.clear();
    const EvidenceSettings settings = loadEvidence(store);
    const bool on = settings.archiveOn(modernFetch != nullptr);
    m_modernFetch = modernFetch;
    if (m_modernFetch) {
        // Called with false too, which turns keeping off when the archive is off for this search.
        m_modernFetch->keepExchanges(on);
    }
    if (!on) {
        context.outcomes = nullptr;
        return;
    }
    m_bound = settings.boundBytes();
    m_recorder = std::make_unique<EvidenceRecorder>(web, database, EvidenceArchive::defaultFolder(),
                                                    settings.everyConfirmedPage ? KeptPages::EveryConfirmed
                                                                                : KeptPages::FindsAndChanges,
                                                    factsOf(form), listings);
    context.outcomes = m_recorder.get();
}

QStringList SearchEvidence::end(Context& context, ResultsDatabase& database)
{
    // The context holds a plain pointer, so it is cleared before the recorder it points to is
    // destroyed.
    context.outcomes = nullptr;
    if (m_modernFetch) {
        m_modernFetch->keepExchanges(false);
        m_modernFetch = nullptr;
    }
    if (!m_recorder) {
        return {};
    }
    // Problems, count and histories are copied out first, because the reset below destroys their
    // owner.
    QStringList problems = m_recorder->problems();
    m_keptCount = m_recorder->keptCount();
    m_histories = m_recorder->histories();
    m_recorder.reset(); // its files' locks go before the bound removes any
    // The bound is applied together with the timeline in the database; without a writable one the
    // folder is left as it is, even above its bound.
    if (database.isOpen() && !database.isReadOnly()) {
        PageTimeline timeline(database);
        problems << boundEvidence(EvidenceArchive::defaultFolder(), timeline, m_bound);
    }
    return problems;
}

} // namespace qv
