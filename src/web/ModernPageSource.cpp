/*
 * Runs page fetches through one shared fetcher in two ways: FetchPage keeps its caller waiting,
 * yielding to events until the completion has filled m_last, while start returns at once and
 * delivers a FetchedPage later. Both take the form's settings first, and a bad proxy port ends the
 * fetch before a request goes out. Only FetchPage writes m_last, so uncheckedReason tells of the
 * last waiting fetch, not of those begun with start.
 */
#include "web/ModernPageSource.h"

#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "core/WindowEffects.h"
#include "web/ConnectTarget.h"
#include "web/ModernFetcher.h"

namespace qv {

namespace {

constexpr int millisecondsPerSecond = 1000;

// Sets the flag for the lifetime of the guard.
class WaitingGuard
{
public:
    explicit WaitingGuard(bool& waiting) : m_waiting(waiting) { m_waiting = true; }
    ~WaitingGuard() { m_waiting = false; }
    WaitingGuard(const WaitingGuard&) = delete;
    WaitingGuard& operator=(const WaitingGuard&) = delete;

private:
    bool& m_waiting;
};

QString uncheckedReasonOf(const FetchResult& result)
{
    if (result.outcome != FetchOutcome::Unchecked) {
        return {};
    }
    return result.reason.isEmpty() ? fetchStatusText(result).trimmed() : result.reason;
}

} // namespace

ModernPageSource::ModernPageSource(MainForm& form, WindowEffects& effects, ModernFetcher& fetcher)
    : m_form(form), m_effects(effects), m_fetcher(fetcher)
{}

// Takes the time-out and the proxy from the form; the reason when the proxy
// port is no port, else "".
QString ModernPageSource::applyForm()
{
    // A slider at 20 gives 40000 ms; fetches already open keep the deadline they began with.
    m_fetcher.setTimeOut(2 * m_form.timeOutAdjustSlider.value() * millisecondsPerSecond);
    const QString proxy = m_form.ProxyServer.text();
    if (proxy.isEmpty()) {
        m_fetcher.setProxy({}, 0);
        return {};
    }
    try {
        // The port is parsed before setProxy is entered, so a rejected one leaves the fetcher's
        // earlier proxy in place.
        m_fetcher.setProxy(proxy, static_cast<quint16>(proxyPortOf(m_form.ProxyPort.text())));
        return {};
    } catch (const StepFailure&) {
        return QStringLiteral("the proxy port \"%1\" is not a port number").arg(m_form.ProxyPort.text());
    }
}

QString ModernPageSource::FetchPage(const QString& address)
{
    // Events handled by the yield below can lead back here, and a nested fetch would overwrite
    // m_last under the outer one.
    if (m_waiting) {
        throw StepFailure(FailureKind::Busy, QStringLiteral("A page is being fetched"));
    }
    WaitingGuard waiting(m_waiting);
    m_last = FetchResult{};
    m_last.finalAddress = address;
    m_last.reason = applyForm();
    if (!m_last.reason.isEmpty()) {
        m_effects.setStatusText(fetchStatusText(m_last));
        return {};
    }
    m_effects.setStatusText(QStringLiteral("Connecting..."));
    m_effects.repaintStatusBar();
    bool done = false;
    // The completion comes from the event loop, even for an address refused at once, so done turns
    // true only while the loop below yields.
    m_fetcher.start(address, [this, &done](const FetchResult& result) {
        m_last = result;
        done = true;
    });
    while (!done) {
        m_effects.yieldToEvents();
    }
    m_effects.setStatusText(fetchStatusText(m_last));
    m_effects.repaintStatusBar();
    return m_last.outcome == FetchOutcome::Page ? m_last.text : QString();
}

QString ModernPageSource::uncheckedReason() const
{
    return uncheckedReasonOf(m_last);
}

void ModernPageSource::start(const QString& address, Completion completion)
{
    FetchResult proxyFailure;
    proxyFailure.finalAddress = address;
    proxyFailure.reason = applyForm();
    const auto complete = [completion = std::move(completion)](const FetchResult& result) {
        FetchedPage page;
        page.text = result.outcome == FetchOutcome::Page ? result.text : QString();
        page.uncheckedReason = uncheckedReasonOf(result);
        page.statusText = fetchStatusText(result);
        page.result = result;
        // The text travels in page.text alone.
        page.result.text.clear();
        completion(page);
    };
    if (proxyFailure.reason.isEmpty()) {
        m_fetcher.start(address, complete);
    } else {
        // Queued, so that here too the completion runs only after start has returned; the call is
        // dropped if the fetcher is destroyed first.
        QMetaObject::invokeMethod(
            &m_fetcher, [complete, proxyFailure] { complete(proxyFailure); }, Qt::QueuedConnection);
    }
}

qsizetype ModernPageSource::bytesInFlight() const
{
    return m_fetcher.bytesInFlight();
}

void ModernPageSource::setBodyRoom(BodyRoom room)
{
    m_fetcher.setBodyRoom(std::move(room));
}

void ModernPageSource::setHopGate(HopGate gate)
{
    m_fetcher.setHopGate(std::move(gate));
}

void ModernPageSource::resumeHeld()
{
    m_fetcher.resumeHeld();
}

void ModernPageSource::stop()
{
    // A waiting FetchPage leaves its loop through the completion, which brings the reason
    // "stopped".
    m_fetcher.cancelAll();
}

} // namespace qv
