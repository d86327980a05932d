/*
 * Runs one page fetch to its end inside a single call: the planner turns the address and the
 * window's settings into a plan, the connection carries it out, and the calling thread processes
 * events until the done callback has fired. Planner, connection and last plan live in the shared
 * state, so the questions about the last fetch are answered from there after FetchPage has
 * returned. Since events run during the wait, FetchPage can be entered again, and the waiting flag
 * turns such a call away.
 */
#include "web/PageFetcher.h"

#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "core/WindowEffects.h"
#include "web/ClassicConnection.h"
#include "web/ClassicFetchPlan.h"
#include "web/PageText.h"

namespace qv {

struct PageFetcher::State
{
    State(MainForm& form, WindowEffects& effects);

    void showConnectError();

    WindowEffects& effects;
    ClassicFetchPlanner planner;
    ClassicConnection connection;
    ClassicFetchPlan lastPlan;
    bool waiting = false;
};

namespace {

// Marks the fetch as waiting for its lifetime. A fetch left by an exception
// closes its connection, so nothing of it reaches a later fetch.
class WaitingFetch
{
public:
    WaitingFetch(bool& waiting, ClassicConnection& connection) : m_waiting(waiting), m_connection(connection)
    {
        m_waiting = true;
    }
    ~WaitingFetch()
    {
        m_connection.cancel();
        m_waiting = false;
    }
    WaitingFetch(const WaitingFetch&) = delete;
    WaitingFetch& operator=(const WaitingFetch&) = delete;

private:
    bool& m_waiting;
    ClassicConnection& m_connection;
};

} // namespace

// The status callback captures the parameter, which refers to the caller's WindowEffects, so that
// object has to outlive this state.
PageFetcher::State::State(MainForm& form, WindowEffects& effects)
    : effects(effects), planner(form), connection([&effects](const QString& text, bool repaint) {
          effects.setStatusText(text);
          if (repaint) {
              effects.repaintStatusBar();
          }
      })
{}

void PageFetcher::State::showConnectError()
{
    effects.showMessage(connectErrorText(connection.errorNumber(), connection.errorDescription()),
                        QStringLiteral("Quorvane"), MessageButtons::Ok);
}

PageFetcher::PageFetcher(MainForm& form, WindowEffects& effects) : m_state(new State(form, effects)) {}

PageFetcher::~PageFetcher()
{
    delete m_state;
}

QString PageFetcher::FetchPage(const QString& address)
{
    State& s = *m_state;
    if (s.waiting) {
        throw StepFailure(FailureKind::Busy, QStringLiteral("A page is being fetched"));
    }
    // Set up after the busy check: a refused nested call must not cancel the connection of the
    // fetch still waiting, nor clear its flag.
    WaitingFetch waiting(s.waiting, s.connection);
    // Cleared before planning, so that after a plan that throws, reachFailure judges an empty plan
    // and not that of the fetch before.
    s.lastPlan = ClassicFetchPlan{};
    const ClassicFetchPlan plan = s.planner.plan(address);
    s.lastPlan = plan;
    s.effects.setStatusText(QStringLiteral("Connecting..."));
    s.effects.repaintStatusBar();
    bool done = false;
    s.connection.start(
        plan.target, plan.timeOutSeconds,
        [&planner = s.planner, address] { return planner.requestFor(address); }, [&done] { done = true; });
    // A failed start is shown but neither throws nor returns here; the loop below still waits for
    // done.
    if (s.connection.errorNumber() > 0) {
        s.showConnectError();
    }
    while (!done) {
        s.effects.yieldToEvents();
    }
    return pageTextOf(s.connection.page());
}

// A fetch that failed before it could start (a bad proxy port) tells nothing.
ReachFailure PageFetcher::reachFailure() const
{
    return reachFailureOf(m_state->lastPlan, m_state->connection.reachFailure());
}

QByteArray PageFetcher::pageBuffer() const
{
    return m_state->connection.page();
}

ClassicFetchPlanner& PageFetcher::planner()
{
    return m_state->planner;
}

QString PageFetcher::proxyProblem() const
{
    return m_state->planner.proxyProblem();
}

} // namespace qv
