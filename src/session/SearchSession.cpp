/*
 * Drives one search through its stages: Command1_Click builds a SessionRun, which resets the form
 * and window, lets KeywordPasses gather candidate pages, calls the verify callback and puts the
 * buttons and status back. The window and list operations go through one FailureRule, which the
 * passes share. The run writes the session's verifying and checked-pages flags through references,
 * so they can be read while the search is still going. A stop comes in through killProg:
 * Command3_Click raises it, and a false from the passes skips verification but not the closing
 * steps.
 */
#include "session/SearchSession.h"

#include "core/Context.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/ResultGroups.h"
#include "core/StepFailure.h"
#include "core/TextSearch.h"
#include "core/WindowEffects.h"
#include "session/KeywordPasses.h"

#include <new>
#include <utility>

namespace qv {

namespace {

// 100 shared out over the keywords, rounded half to even; no keywords leave
// nothing to share.
int progressStepFor(int keywordCount)
{
    if (keywordCount == 0) {
        throw StepFailure(FailureKind::DivisionByZero, QStringLiteral("Division by zero"));
    }
    // 3 keywords give 33 and 8 give 12, since 12.5 goes to the even side. From 200 keywords on the
    // step is 0, as 0.5 also rounds to even.
    return static_cast<int>(roundHalfEven(100.0 / keywordCount));
}

// Raises the flag for as long as it lives.
class FlagWhile
{
public:
    explicit FlagWhile(bool& flag) : m_flag(flag) { m_flag = true; }
    // Lowering the flag in the destructor covers an exception as well as a normal return.
    ~FlagWhile() { m_flag = false; }
    FlagWhile(const FlagWhile&) = delete;
    FlagWhile& operator=(const FlagWhile&) = delete;

private:
    bool& m_flag;
};

// Holds the state of a single search. It keeps references to the session's callback and flags, so
// it must not outlive the session.
class SessionRun
{
public:
    SessionRun(Context& context, const SearchSession::VerifyResults& verifyResults, bool& verifying,
               bool& checkedPages, ModernSearch* modern)
        : m_context(context), m_form(context.form), m_effects(context.effects),
          m_rule(FailureRule::Search, context.pause), m_verifyResults(verifyResults), m_verifying(verifying),
          m_checkedPages(checkedPages), m_modern(modern)
    {}

    bool catalogueUnreached() const { return m_catalogueUnreached; }

    // Returns false when the search ran out of memory: it ended there as a
    // stop ends, with what it had gathered and verified until then.
    bool run()
    {
        start();
        bool enoughMemory = true;
        try {
            KeywordPasses passes(m_context, m_rule, m_lastIndex, m_progressStep, m_modern);
            const bool ranThrough = passes.run();
            // Read before verification and also after a stopped run. If memory runs out during the
            // passes, this line isn't reached and the member stays false.
            m_catalogueUnreached = passes.catalogueUnreached();
            // With nothing asked the report would only lose the last
            // search's pages: it is left as a stop leaves it.
            if (ranThrough && !nothingCouldBeAsked(m_form.results)) {
                verify();
            } else {
                stopSearchAnimation();
            }
        } catch (const std::bad_alloc&) {
            // The passes are already destroyed here, and finish() below still runs, so the window
            // is restored after this ending too.
            enoughMemory = false;
            stopSearchAnimation();
        }
        finish();
        return enoughMemory;
    }

private:
    void start()
    {
        step([&] { m_form.killProg.setValue(0); });
        step([&] { m_lastIndex = m_form.trademarks.count() - 1; });
        // With no trademarks the throw comes before the assignment, so m_progressStep keeps its
        // initial 0, while m_lastIndex has become -1.
        step([&] { m_progressStep = progressStepFor(m_form.trademarks.count()); });
        step([&] { m_effects.setStatusText(QStringLiteral("Processing request.....")); });
        step([&] { m_effects.loadClip(Animation::searchAnim, SearchingClip); });
        step([&] { m_effects.setAnimationVisible(Animation::searchAnim, true); });
        step([&] { m_effects.playClip(Animation::searchAnim); });
        step([&] { m_effects.setButtonEnabled(Button::Command1, false); });
        step([&] { m_effects.setButtonCaption(Button::Command1, QStringLiteral("Searching")); });
        step([&] { m_effects.setButtonVisible(Button::Command3, true); });
        for (const ResultGroupInfo& group : resultGroups()) {
            emptyGroup(m_form.*group.pages, m_form.*group.texts, m_form.*group.excerpt);
        }
        step([&] { ClearList(m_form.results); });
        step([&] { m_form.ProgressBar.setValue(0.0f); });
    }

    void emptyGroup(ListModel& list, ListModel& texts, TextValue& excerpt)
    {
        step([&] { ClearList(list); });
        step([&] { ClearList(texts); });
        step([&] { excerpt.setText(QString()); });
    }

    void verify()
    {
        stopClip(Animation::searchAnim);
        step([&] { m_effects.loadClip(Animation::Animation2, VerifyingClip); });
        step([&] { m_effects.setAnimationVisible(Animation::Animation2, true); });
        step([&] { m_effects.playClip(Animation::Animation2); });
        // Set before the callback runs, so it stays true even if verification fails part-way.
        m_checkedPages = true;
        step([&] {
            if (m_verifyResults) {
                // Scoped to the callback inside the step, so the flag is down again before a
                // failure leaves this lambda.
                const FlagWhile verifying(m_verifying);
                m_verifyResults();
            }
        });
    }

    void stopSearchAnimation()
    {
        if (m_rule.test([&] { return m_effects.isAnimationVisible(Animation::searchAnim); })) {
            stopClip(Animation::searchAnim);
        }
    }

    void stopClip(Animation animation)
    {
        step([&] { m_effects.stopClip(animation); });
        step([&] { m_effects.unloadClip(animation); });
        step([&] { m_effects.setAnimationVisible(animation, false); });
    }

    void finish()
    {
        // Runs on every ending, also when verify() was never entered and this clip was not loaded.
        stopClip(Animation::Animation2);
        step([&] { m_effects.setProgressLabel(QString()); });
        step([&] { m_effects.setStatusText(QStringLiteral("Done processing")); });
        step([&] { m_effects.repaintStatusBar(); });
        step([&] { m_effects.setButtonCaption(Button::Command1, QStringLiteral("Start Search")); });
        step([&] { m_effects.setButtonEnabled(Button::Command1, true); });
        step([&] { m_effects.setButtonVisible(Button::Command3, false); });
        step([&] { m_form.ProgressBar.setValue(0.0f); });
    }

    template <typename Step> void step(Step&& run) { m_rule.step(std::forward<Step>(run)); }

    Context& m_context;
    MainForm& m_form;
    WindowEffects& m_effects;
    FailureRule m_rule;
    const SearchSession::VerifyResults& m_verifyResults;
    bool& m_verifying;
    bool& m_checkedPages;
    ModernSearch* m_modern;
    int m_lastIndex = -1;
    int m_progressStep = 0;
    bool m_catalogueUnreached = false;
};

} // namespace

SearchSession::SearchSession(Context& context, VerifyResults verifyResults)
    : m_context(context), m_verifyResults(std::move(verifyResults))
{}

void SearchSession::Command1_Click()
{
    if (m_running) {
        return;
    }
    // Raised before anything else, so a second click arriving from window events during the run
    // returns at the test above.
    const FlagWhile running(m_running);
    m_catalogueUnreached = false;
    m_checkedPages = false;
    SessionRun run(m_context, m_verifyResults, m_verifying, m_checkedPages, m_modern);
    m_outOfMemory = !run.run();
    m_catalogueUnreached = run.catalogueUnreached();
}

void SearchSession::Command3_Click()
{
    // The passes' stop tests read this flag. start() sets it back to 0, so a click made before a
    // search has no effect on it.
    m_context.form.killProg.setValue(1);
}

} // namespace qv
