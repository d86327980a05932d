/*
 * Runs a single query against one search source and turns the answer into a sentence for the user.
 * The constructor decides between the modern and the classic fetch, and run wraps the chosen one
 * as a function for trySource. Events are handled during the wait, so the running flag guards
 * against a second run starting inside the first.
 */
#include "shell/SourceTrial.h"

#include "core/SilentEffects.h"
#include "session/SourceReplies.h"
#include "settings/WebAccessSettings.h"
#include "sources/SearchSource.h"
#include "sources/TrySource.h"
#include "web/ModernFetcher.h"
#include "web/ModernPageSource.h"
#include "web/PageFetcher.h"

namespace qv {

namespace {

// The fetch's effects while a source is tried: its status texts go to the
// dialog, and its waits let events through; the window is left alone.
class TrialEffects : public SilentEffects
{
public:
    explicit TrialEffects(SourceTrial::StatusShown status) : m_status(std::move(status)) {}

    void setStatusText(const QString& text) override { m_status(text); }

private:
    SourceTrial::StatusShown m_status;
};

// The modern fetch tells the status, and why no answer came.
SourceFetch fetchThroughModern(ModernPageSource& web)
{
    return [&web](const QString& address) {
        // The page is fetched in a statement of its own, so lastResult is read only after this
        // fetch has ended.
        const QString body = web.FetchPage(address);
        return modernSourceReply(address, body, web.lastResult());
    };
}

} // namespace

// Member order matters: the effects are built before the classic fetcher that receives them, and
// the modern fetcher before the page source that uses it. Destruction goes the other way round.
struct SourceTrial::State
{
    State(MainForm& form, StatusShown status) : effects(std::move(status)), classic(form, effects) {}

    TrialEffects effects;
    PageFetcher classic;
    std::unique_ptr<ModernFetcher> modernFetcher;
    std::unique_ptr<ModernPageSource> modern;
    bool running = false;
};

SourceTrial::SourceTrial(MainForm& form, const WebAccessSettings& web, StatusShown status)
    : m_state(std::make_unique<State>(form, std::move(status)))
{
    if (web.modernWeb) {
        ModernFetchSettings settings;
        settings.extraCaFile = web.extraCaFile;
        m_state->modernFetcher = std::make_unique<ModernFetcher>(settings);
        m_state->modern = std::make_unique<ModernPageSource>(form, m_state->effects, *m_state->modernFetcher);
    }
}

// Defined here because unique_ptr needs the complete State to delete it.
SourceTrial::~SourceTrial() = default;

QString SourceTrial::run(const SearchSource& source, const QString& queryText)
{
    // A click handled during the wait can lead back here; it gets an empty text and starts
    // nothing.
    if (m_state->running) {
        return {};
    }
    // A source with a problem of its own skips this message and goes on to trySource.
    if (!m_state->modern && sourceProblem(source).isEmpty() &&
        source.addressTemplate.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive)) {
        return QStringLiteral("This address is https, and https needs the modern web: turn it on in "
                              "Tools > Web Access..., then Try again.");
    }
    m_state->running = true;
    const SourceFetch fetch =
        m_state->modern ? fetchThroughModern(*m_state->modern) : fetchThrough(m_state->classic);
    const SourceAnswer answer = trySource(source, queryText, fetch);
    m_state->running = false;
    return trySummary(answer);
}

bool SourceTrial::isRunning() const
{
    return m_state->running;
}

// This only asks the fetch to end; isRunning stays true until trySource has returned in run.
void SourceTrial::stop()
{
    if (m_state->modern) {
        m_state->modern->stop();
    }
}

} // namespace qv
