#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace qv {

class SocketHandlers;

// One TCP connection at a time, reported through five notifications (see
// SocketHandlers). Host names are resolved without blocking; connect starts
// the attempt and returns at once. Every attempt that does not reach
// ready-to-send within the time-out ends with the exception notification,
// a failed name lookup and a refusal included. Notifications of a connection
// never reach a later one. One QTcpSocket serves every connection, since a
// socket left to deleteLater would never be deleted inside a nested wait.
class SocketLayer : public QObject
{
    Q_OBJECT

public:
    explicit SocketLayer(SocketHandlers& handlers, QObject* parent = nullptr);
    ~SocketLayer() override;

    void setRemoteHost(const QString& host) { m_remoteHost = host; }
    // Throws an OutOfRange StepFailure for a port outside 1 to 65535.
    void setRemotePort(int port);
    // Whole seconds; 16-bit as the fetcher reads it back.
    void setTimeOut(qint16 seconds) { m_timeOut = seconds; }
    qint16 timeOut() const { return m_timeOut; }

    // Starts an attempt with the current settings and returns at once. When
    // the attempt cannot even be started (no socket to be had), an error
    // number above 0 and its description are left behind, and the exception
    // notification still follows.
    void connectToRemote();
    int errorNumber() const { return m_errorNumber; }
    QString errorDescription() const { return m_errorDescription; }

    // Hands the bytes to the connection. Throws a Network StepFailure when
    // there is no connection to take them.
    void send(const QByteArray& bytes);
    // Ends the connection; no notification of it follows.
    void close();

private:
    enum class Phase
    {
        Idle,
        Connecting,
        Connected
    };

    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onConnectTimeOut();
    void endWithException(QAbstractSocket::SocketError error, const QString& description);
    void endWithClose();
    void resetConnection();
    // Delivers a notification of connection `serial` unless a later one has
    // begun meanwhile. Signals of the socket come while the thread processes
    // events, so they are delivered at once; one raised inside connect is
    // posted to be delivered when events are next processed.
    void notify(quint64 serial, const std::function<void()>& notification);

    SocketHandlers& m_handlers;
    QTcpSocket m_socket;
    QTimer m_connectTimer;
    QString m_remoteHost;
    int m_remotePort = 80;
    qint16 m_timeOut = 20;
    int m_errorNumber = 0;
    QString m_errorDescription;
    Phase m_phase = Phase::Idle;
    bool m_insideConnect = false;
    // Counts connections; a notification is delivered only while its
    // connection is still the current one.
    quint64 m_serial = 0;
};

} // namespace qv
