#pragma once

#include "core/PageSource.h"
#include "web/AsyncPageFetch.h"
#include "web/FetchResult.h"

namespace qv {

class MainForm;
class ModernFetcher;
class WindowEffects;

// FetchPage over the modern fetch, one page at a time, waiting as the page
// fetcher waits: through the effects' yield, so the window stays live and
// the headless run waits on Qt's own event loop. Reads the time-out slider
// and the proxy fields of the form when each fetch starts; the time-out
// bounds the whole fetch at twice the slider's seconds, as the page fetcher's
// wait does.
class ModernPageSource : public PageSource, public AsyncPageFetch
{
public:
    ModernPageSource(MainForm& form, WindowEffects& effects, ModernFetcher& fetcher);

    // The decoded page for a page that arrived, "" for any other outcome.
    // Throws a Busy StepFailure when entered while a fetch waits.
    QString FetchPage(const QString& address) override;

    // What the last fetch came to: outcome, reason, status line, final address.
    const FetchResult& lastResult() const { return m_last; }
    QString uncheckedReason() const override;
    SharedExchange lastExchange() const override { return m_last.exchange; }

    // Ends the waiting fetch (and every other open fetch of the fetcher).
    void stop();

    // The same fetch without waiting, beside others; the page comes out as
    // FetchPage and uncheckedReason would give it.
    void start(const QString& address, Completion completion) override;
    void cancelAll() override { stop(); }
    qsizetype bytesInFlight() const override;
    void setBodyRoom(BodyRoom room) override;
    void setHopGate(HopGate gate) override;
    void resumeHeld() override;

private:
    QString applyForm();

    MainForm& m_form;
    WindowEffects& m_effects;
    ModernFetcher& m_fetcher;
    FetchResult m_last;
    bool m_waiting = false;
};

} // namespace qv
