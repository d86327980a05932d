#pragma once

#include "core/PageSource.h"
#include "web/ConnectTarget.h"
#include "web/SocketHandlers.h"
#include "web/SocketLayer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>

namespace qv {

// The message shown when a connect attempt could not even be started.
QString connectErrorText(int errorNumber, const QString& description);

// One page over one SocketLayer connection, without waiting: the request is
// sent once the connection is ready, the page is kept up to
// PageFetcher::MaxPageBytes, and the fetch ends twice the time-out after it
// began once the request has gone out. The fetch status goes to the status
// sink as it changes.
class ClassicConnection : private SocketHandlers
{
public:
    // The status text, and whether the status bar is repainted for it.
    using StatusSink = std::function<void(const QString& text, bool repaint)>;
    using Completion = std::function<void()>;
    // The request, made when the connection is ready for it.
    using RequestMaker = std::function<QByteArray()>;

    explicit ClassicConnection(StatusSink status);
    ~ClassicConnection() override;
    ClassicConnection(const ClassicConnection&) = delete;
    ClassicConnection& operator=(const ClassicConnection&) = delete;

    // Begins the fetch and returns at once; `done` follows from a socket
    // notification when the page has ended, never from inside this call.
    // It must not start the next fetch on this connection itself.
    void start(const ConnectTarget& target, qint16 timeOutSeconds, RequestMaker request, Completion done);
    // Ends the fetch; its completion does not follow.
    void cancel();
    bool isOpen() const { return !m_done; }

    // The bytes of the last fetch as they arrived.
    const QByteArray& page() const { return m_page; }
    // Set when the attempt could not even be started (see SocketLayer).
    int errorNumber() const { return m_socket.errorNumber(); }
    // Why the last fetch reached no server; None when it did.
    ReachFailure reachFailure() const { return m_reachFailure; }
    QString errorDescription() const { return m_socket.errorDescription(); }

private:
    void dsSocket1_Connect() override;
    void dsSocket1_SendReady() override;
    void dsSocket1_Receive(const QByteArray& chunk) override;
    void dsSocket1_Close() override;
    void dsSocket1_Exception(qint16 errorCode, const QString& description) override;

    qint64 timeLimitNs() const;
    void onDeadline();
    void end();

    StatusSink m_status;
    SocketLayer m_socket;
    QTimer m_deadline;
    QElapsedTimer m_clock;
    RequestMaker m_request;
    QByteArray m_page;
    Completion m_completion;
    ReachFailure m_reachFailure = ReachFailure::None;
    bool m_requestSent = false;
    bool m_overdue = false;
    // The done flag that the window keeps as its timer Timer1's enabled
    // state (a timer that never ticks); a plain flag here.
    bool m_done = true;
};

} // namespace qv
