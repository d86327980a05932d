/*
 * Drives one reused socket through the phases idle, connecting and connected, and turns its
 * signals and a connect timer into handler calls. Two guards keep connections apart: the phase
 * drops socket signals that no longer matter, and the serial number drops notifications posted for
 * an earlier connection. An attempt ends in the exception notification or reaches connected, from
 * where a close by the peer ends it; close() ends either silently.
 */
#include "web/SocketLayer.h"

#include "core/StepFailure.h"
#include "web/ConnectTarget.h"
#include "web/SocketHandlers.h"

#include <QNetworkProxy>

namespace qv {

namespace {

// Failures of this host rather than of the remote end: no attempt was made.
bool isLocalFailure(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SocketResourceError || error == QAbstractSocket::SocketAccessError ||
           error == QAbstractSocket::UnsupportedSocketOperationError;
}

// The error numbers this layer reports: the socket's error code plus one, so
// that 0 stays "no error".
int errorNumberOf(QAbstractSocket::SocketError error)
{
    return static_cast<int>(error) + 1;
}

} // namespace

SocketLayer::SocketLayer(SocketHandlers& handlers, QObject* parent) : QObject(parent), m_handlers(handlers)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_connectTimer, &QTimer::timeout, this, &SocketLayer::onConnectTimeOut);
    connect(&m_socket, &QTcpSocket::connected, this, &SocketLayer::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &SocketLayer::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &SocketLayer::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &SocketLayer::onError);
    // The fetcher speaks to a proxy itself; no proxy of the application or the
    // system may come between.
    m_socket.setProxy(QNetworkProxy::NoProxy);
}

SocketLayer::~SocketLayer()
{
    // abort() can emit disconnected, so the phase is cleared and the signals are cut first; the
    // handlers hear nothing from a layer being destroyed.
    m_phase = Phase::Idle;
    m_socket.disconnect(this);
    m_socket.abort();
}

void SocketLayer::setRemotePort(int port)
{
    if (!isPortNumber(port)) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("Invalid port number: %1").arg(port));
    }
    m_remotePort = port;
}

void SocketLayer::connectToRemote()
{
    // Ends any earlier connection and makes its posted notifications stale before the new attempt
    // takes its number.
    resetConnection();
    m_errorNumber = 0;
    m_errorDescription.clear();
    m_phase = Phase::Connecting;
    // Seconds become milliseconds: 20 gives 20000. A negative setting counts as 0, and even 32767
    // seconds fit an int.
    m_connectTimer.start(qMax(0, static_cast<int>(m_timeOut)) * 1000);
    // The socket may report a failure from within connectToHost(); while this is set, notify()
    // posts instead of calling the handler inside its own call.
    m_insideConnect = true;
    if (m_remoteHost.isEmpty()) {
        // No socket is involved here, so errorNumber() stays 0 and only the posted exception tells
        // of the failure.
        endWithException(QAbstractSocket::HostNotFoundError, QStringLiteral("Host not found"));
    } else {
        m_socket.connectToHost(m_remoteHost, static_cast<quint16>(m_remotePort));
    }
    m_insideConnect = false;
}

void SocketLayer::send(const QByteArray& bytes)
{
    if (m_phase != Phase::Connected || m_socket.state() != QAbstractSocket::ConnectedState) {
        throw StepFailure(FailureKind::Network, QStringLiteral("Not connected"));
    }
    // A partly taken write counts as failed too, as does the -1 that write() returns on an error.
    if (m_socket.write(bytes) != bytes.size()) {
        throw StepFailure(FailureKind::Network, m_socket.errorString());
    }
    m_socket.flush();
}

void SocketLayer::close()
{
    resetConnection();
}

void SocketLayer::resetConnection()
{
    // Idle first: whatever abort() signals belongs to the connection it ends.
    m_phase = Phase::Idle;
    m_connectTimer.stop();
    m_socket.abort();
    ++m_serial;
}

void SocketLayer::onConnected()
{
    if (m_phase != Phase::Connecting) {
        return;
    }
    m_phase = Phase::Connected;
    m_connectTimer.stop();
    // Taken before the first call, since that handler may close or reconnect. If it closes
    // connection 5, the serial becomes 6 and the ready notification for 5 is dropped.
    const quint64 serial = m_serial;
    notify(serial, [this] { m_handlers.dsSocket1_Connect(); });
    notify(serial, [this] { m_handlers.dsSocket1_SendReady(); });
}

void SocketLayer::onReadyRead()
{
    if (m_phase != Phase::Connected) {
        return;
    }
    const QByteArray chunk = m_socket.readAll();
    if (!chunk.isEmpty()) {
        notify(m_serial, [this, chunk] { m_handlers.dsSocket1_Receive(chunk); });
    }
}

void SocketLayer::onDisconnected()
{
    if (m_phase == Phase::Connected) {
        endWithClose();
    }
}

void SocketLayer::onError(QAbstractSocket::SocketError error)
{
    if (m_phase == Phase::Idle) {
        return;
    }
    // Left for the caller to read as soon as connectToRemote() returns; later and remote failures
    // come by notification alone.
    if (m_insideConnect && isLocalFailure(error)) {
        m_errorNumber = errorNumberOf(error);
        m_errorDescription = m_socket.errorString();
    }
    // The peer closing an established connection is a normal end, but during an attempt it is a
    // failure. The disconnected signal that follows finds the phase idle and adds no second
    // notification.
    if (error == QAbstractSocket::RemoteHostClosedError && m_phase == Phase::Connected) {
        endWithClose();
    } else {
        endWithException(error, m_socket.errorString());
    }
}

void SocketLayer::onConnectTimeOut()
{
    if (m_phase != Phase::Connecting) {
        return;
    }
    // Idle before abort(), so that nothing the socket signals is reported beside the time-out.
    m_phase = Phase::Idle;
    m_socket.abort();
    endWithException(QAbstractSocket::SocketTimeoutError, QStringLiteral("Connection timed out"));
}

void SocketLayer::endWithException(QAbstractSocket::SocketError error, const QString& description)
{
    m_phase = Phase::Idle;
    m_connectTimer.stop();
    const auto code = static_cast<qint16>(errorNumberOf(error));
    notify(m_serial, [this, code, description] { m_handlers.dsSocket1_Exception(code, description); });
}

void SocketLayer::endWithClose()
{
    const quint64 serial = m_serial;
    // Bytes still buffered are delivered before the close, and while the phase is still connected,
    // since onReadyRead() ignores them otherwise.
    onReadyRead();
    m_phase = Phase::Idle;
    notify(serial, [this] { m_handlers.dsSocket1_Close(); });
}

void SocketLayer::notify(quint64 serial, const std::function<void()>& notification)
{
    if (m_insideConnect) {
        // Only while the caller processes events, never inside its call.
        QMetaObject::invokeMethod(
            this,
            [this, serial, notification] {
                // Compared at delivery, not at posting, so a close() or new attempt in between
                // silences it.
                if (serial == m_serial) {
                    notification();
                }
            },
            Qt::QueuedConnection);
    } else if (serial == m_serial) {
        notification();
    }
}

} // namespace qv
