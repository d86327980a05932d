#include "web/PageFetcher.h"

#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "core/WindowEffects.h"
#include "web/ConnectTarget.h"
#include "web/PageRequest.h"
#include "web/PageText.h"
#include "web/SocketHandlers.h"
#include "web/SocketLayer.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QTimer>

namespace qv {

namespace {

constexpr qint64 nanosecondsPerSecond = 1'000'000'000;

} // namespace

// The one set of fetch state, and the handlers of the socket's notifications.
struct PageFetcher::State : SocketHandlers
{
    State(MainForm& form, WindowEffects& effects);

    void dsSocket1_Connect() override;
    void dsSocket1_SendReady() override;
    void dsSocket1_Receive(const QByteArray& chunk) override;
    void dsSocket1_Close() override;
    void dsSocket1_Exception(qint16 errorCode, const QString& description) override;

    void prepareConnection();
    void showConnectError();
    void waitForEnd();
    void endWait();
    void returnFromWait();
    qint64 timeLimitNs() const { return 2 * qint64(socket.timeOut()) * nanosecondsPerSecond; }
    void armWakeUp();

    MainForm& form;
    WindowEffects& effects;
    SocketLayer socket;
    QTimer wakeUp; // wakes the wait when the time-out is due
    QElapsedTimer clock;
    QString fetchAddress;
    QByteArray pageBuffer;
    bool requestSent = false;
    bool done = true;
    bool waiting = false;
    QString badProxyPort;      // the last proxy port text that was no port
    QString badProxyPortError; // why
};

namespace {

// Marks the fetch as waiting for its lifetime. A fetch left by an exception
// closes its connection, so nothing of it reaches a later fetch.
class WaitingFetch
{
public:
    WaitingFetch(bool& waiting, bool& done, SocketLayer& socket)
        : m_waiting(waiting), m_done(done), m_socket(socket)
    {
        m_waiting = true;
    }
    ~WaitingFetch()
    {
        if (!m_done) {
            m_socket.close();
            m_done = true;
        }
        m_waiting = false;
    }
    WaitingFetch(const WaitingFetch&) = delete;
    WaitingFetch& operator=(const WaitingFetch&) = delete;

private:
    bool& m_waiting;
    bool& m_done;
    SocketLayer& m_socket;
};

} // namespace

PageFetcher::State::State(MainForm& form, WindowEffects& effects)
    : form(form), effects(effects), socket(*this)
{
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wakeUp, &QTimer::timeout, [this] {
        if (!done && clock.nsecsElapsed() <= timeLimitNs()) {
            armWakeUp();
        }
    });
}

void PageFetcher::State::armWakeUp()
{
    const qint64 remainingNs = timeLimitNs() - clock.nsecsElapsed();
    wakeUp.start(static_cast<int>(qMax<qint64>(0, remainingNs / 1'000'000)) + 1);
}

void PageFetcher::State::prepareConnection()
{
    socket.setTimeOut(static_cast<qint16>(form.timeOutAdjustSlider.value()));
    const ConnectTarget target = connectTargetOf(UrlHost(fetchAddress));
    socket.setRemoteHost(target.host);
    socket.setRemotePort(target.port);
    const QString proxy = form.ProxyServer.text();
    if (!proxy.isEmpty()) {
        socket.setRemoteHost(proxy);
        const QString portText = form.ProxyPort.text();
        if (!badProxyPortError.isEmpty() && portText == badProxyPort) {
            throw StepFailure(FailureKind::Network, badProxyPortError);
        }
        try {
            socket.setRemotePort(proxyPortOf(portText));
        } catch (const StepFailure&) {
            badProxyPort = portText;
            badProxyPortError = QStringLiteral("the proxy port \"%1\" is not a port number").arg(portText);
            throw;
        }
    }
    badProxyPortError.clear();
}

void PageFetcher::State::showConnectError()
{
    const QString text = QStringLiteral("Error connecting to host\r%1:%2")
                             .arg(socket.errorNumber())
                             .arg(socket.errorDescription());
    effects.showMessage(text, QStringLiteral("Quorvane"), MessageButtons::Ok);
}

void PageFetcher::State::waitForEnd()
{
    clock.start();
    armWakeUp();
    while (!done) {
        effects.yieldToEvents();
        if (!done && requestSent && clock.nsecsElapsed() > timeLimitNs()) {
            socket.close();
            done = true;
        }
    }
    wakeUp.stop();
}

void PageFetcher::State::endWait()
{
    done = true;
    requestSent = false;
}

// A failure can come as a posted event (a failed name lookup does), and Qt's
// own event loop delivers those first and then blocks for more: the
// interrupt makes it return at once instead of at the next timer, twice the
// time-out away. What a server sends or closes comes through the socket's
// notifier, after which the loop returns by itself.
void PageFetcher::State::returnFromWait()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->interrupt();
    }
}

void PageFetcher::State::dsSocket1_Connect()
{
    effects.setStatusText(QStringLiteral("Connected..."));
    effects.repaintStatusBar();
    requestSent = false;
}

void PageFetcher::State::dsSocket1_SendReady()
{
    effects.setStatusText(QStringLiteral("Requesting Data..."));
    effects.repaintStatusBar();
    // A request that did not go out is ended by the time-out.
    FailureRule().step([&] {
        const bool throughProxy = !form.ProxyServer.text().isEmpty();
        socket.send(throughProxy ? proxyRequest(fetchAddress) : directRequest(fetchAddress));
    });
    requestSent = true;
}

void PageFetcher::State::dsSocket1_Receive(const QByteArray& chunk)
{
    if (done) {
        return; // the page was cut at its bound in an earlier chunk
    }
    const qsizetype room = MaxPageBytes - pageBuffer.size();
    pageBuffer.append(chunk.constData(), qMin(room, chunk.size()));
    effects.setStatusText(QStringLiteral("Receiving Data..."));
    if (pageBuffer.size() >= MaxPageBytes) {
        dropCutUtf8Sequence(pageBuffer);
        socket.close();
        dsSocket1_Close();
    }
}

void PageFetcher::State::dsSocket1_Close()
{
    effects.setStatusText(QStringLiteral("Completed..."));
    effects.repaintStatusBar();
    endWait();
}

void PageFetcher::State::dsSocket1_Exception(qint16, const QString&)
{
    socket.close();
    endWait();
    returnFromWait();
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
    s.pageBuffer.clear();
    s.done = false;
    s.fetchAddress = address;
    s.requestSent = false;
    WaitingFetch waiting(s.waiting, s.done, s.socket);
    s.prepareConnection();
    s.effects.setStatusText(QStringLiteral("Connecting..."));
    s.effects.repaintStatusBar();
    s.socket.connectToRemote();
    if (s.socket.errorNumber() > 0) {
        s.showConnectError();
    }
    s.waitForEnd();
    return pageTextOf(s.pageBuffer);
}

QByteArray PageFetcher::pageBuffer() const
{
    return m_state->pageBuffer;
}

QString PageFetcher::proxyProblem() const
{
    return m_state->badProxyPortError;
}

} // namespace qv
