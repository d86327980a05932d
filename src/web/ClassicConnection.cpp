#include "web/ClassicConnection.h"

#include "core/FailureRule.h"
#include "web/PageFetcher.h"
#include "web/PageText.h"

#include <QAbstractEventDispatcher>

namespace qv {

namespace {

constexpr qint64 nanosecondsPerSecond = 1'000'000'000;
constexpr qint64 nanosecondsPerMillisecond = 1'000'000;

// A failure can come as a posted event (a failed name lookup does), and Qt's
// own event loop delivers those first and then blocks for more: the
// interrupt makes a wait return at once instead of at the next timer, twice
// the time-out away. What a server sends or closes comes through the
// socket's notifier, after which the loop returns by itself.
void returnFromWait()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->interrupt();
    }
}

// The exception's code is the socket's error plus one.
ReachFailure reachFailureOf(qint16 errorCode)
{
    switch (static_cast<QAbstractSocket::SocketError>(errorCode - 1)) {
    case QAbstractSocket::HostNotFoundError:
        return ReachFailure::NameNotFound;
    case QAbstractSocket::ConnectionRefusedError:
        return ReachFailure::Refused;
    default:
        return ReachFailure::Other;
    }
}

} // namespace

QString connectErrorText(int errorNumber, const QString& description)
{
    return QStringLiteral("Error connecting to host\r%1:%2").arg(errorNumber).arg(description);
}

ClassicConnection::ClassicConnection(StatusSink status) : m_status(std::move(status)), m_socket(*this)
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_deadline, &QTimer::timeout, [this] { onDeadline(); });
}

ClassicConnection::~ClassicConnection() = default;

void ClassicConnection::start(const ConnectTarget& target, qint16 timeOutSeconds, RequestMaker request,
                              Completion done)
{
    m_page.clear();
    m_request = std::move(request);
    m_completion = std::move(done);
    m_requestSent = false;
    m_overdue = false;
    m_done = false;
    m_reachFailure = ReachFailure::None;
    m_socket.setTimeOut(timeOutSeconds);
    m_socket.setRemoteHost(target.host);
    m_socket.setRemotePort(target.port);
    m_socket.connectToRemote();
    m_clock.start();
    m_deadline.start(static_cast<int>(timeLimitNs() / nanosecondsPerMillisecond) + 1);
}

void ClassicConnection::cancel()
{
    if (!m_done) {
        m_socket.close();
        m_deadline.stop();
        m_done = true;
        m_completion = nullptr;
    }
}

qint64 ClassicConnection::timeLimitNs() const
{
    return 2 * qint64(m_socket.timeOut()) * nanosecondsPerSecond;
}

// Until the request has gone out the connect attempt's own time-out rules;
// a request sent after the limit ends the fetch as soon as it is out.
void ClassicConnection::onDeadline()
{
    if (m_done) {
        return;
    }
    const qint64 remainingNs = timeLimitNs() - m_clock.nsecsElapsed();
    if (remainingNs >= 0) {
        m_deadline.start(static_cast<int>(remainingNs / nanosecondsPerMillisecond) + 1);
    } else if (m_requestSent) {
        m_socket.close();
        end();
    } else {
        m_overdue = true;
    }
}

void ClassicConnection::end()
{
    m_done = true;
    m_requestSent = false;
    m_deadline.stop();
    if (Completion completion = std::move(m_completion)) {
        completion();
    }
}

void ClassicConnection::dsSocket1_Connect()
{
    m_status(QStringLiteral("Connected..."), true);
    m_requestSent = false;
}

void ClassicConnection::dsSocket1_SendReady()
{
    m_status(QStringLiteral("Requesting Data..."), true);
    // A request that did not go out is ended by the time-out.
    FailureRule().step([&] { m_socket.send(m_request()); });
    m_requestSent = true;
    if (m_overdue) {
        m_socket.close();
        end();
    }
}

void ClassicConnection::dsSocket1_Receive(const QByteArray& chunk)
{
    if (m_done) {
        return; // the page was cut at its bound in an earlier chunk
    }
    const qsizetype room = PageFetcher::MaxPageBytes - m_page.size();
    m_page.append(chunk.constData(), qMin(room, chunk.size()));
    m_status(QStringLiteral("Receiving Data..."), false);
    if (m_page.size() >= PageFetcher::MaxPageBytes) {
        dropCutUtf8Sequence(m_page);
        m_socket.close();
        dsSocket1_Close();
    }
}

void ClassicConnection::dsSocket1_Close()
{
    m_status(QStringLiteral("Completed..."), true);
    end();
}

void ClassicConnection::dsSocket1_Exception(qint16 errorCode, const QString&)
{
    m_reachFailure = reachFailureOf(errorCode);
    m_socket.close();
    end();
    returnFromWait();
}

} // namespace qv
