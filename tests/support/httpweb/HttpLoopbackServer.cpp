/*
 * Accepts plain and TLS connections and answers the requests on them with what HttpLoopbackWeb
 * holds for them. Both listeners hand each socket to serve(), which collects its bytes and passes
 * them to answerRequests(); that takes off one complete head at a time, asks the web for the
 * answer and sends it now or after the pacing delay. Each connection's AnswersInProgress mirrors
 * its share of the pacing counts, so that whatever is still open can be taken back when the
 * connection ends.
 */
#include "support/httpweb/HttpLoopbackServer.h"

#include "support/httpweb/HttpLoopbackWeb.h"

#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <sys/socket.h>

namespace qv::test {

namespace {

constexpr int chunkBytes = 100;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each piece is preceded by its size in hex, and a zero size ends the body: 250 bytes go out as
// pieces sized 64, 64 and 32, then 0. An empty body gives the final zero chunk alone.
QByteArray chunked(const QByteArray& body)
{
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += chunkBytes) {
        const QByteArray piece = body.mid(at, chunkBytes);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

QByteArray responseOf(const HttpAnswer& answer)
{
    QByteArray out;
    for (const QByteArray& interim : answer.interim) {
        out += interim + "\r\n\r\n";
    }
    out += "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    for (const auto& [name, value] : answer.headers) {
        out += name + ": " + value + "\r\n";
    }
    QByteArray body = answer.chunked ? chunked(answer.body) : answer.body;
    if (answer.cutAfter >= 0) {
        // The cut counts bytes as sent, chunk framing included: with cutAfter 10, a chunked body
        // of 250 bytes keeps "64", its line end and six bytes of content.
        body.truncate(answer.cutAfter);
    }
    if (answer.chunked) {
        return out + "Transfer-Encoding: chunked\r\n\r\n" + body;
    }
    return out + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + body;
}

// Ends the connection a moment after what was written has gone out, as a
// server that fails in the middle of an answer: with a reset (no lingering,
// so the system sends RST) or with a close.
void endWhenSent(QTcpSocket* socket, bool reset)
{
    constexpr int pauseMs = 400;
    const auto end = [socket, reset] {
        if (reset) {
            const linger noLinger{1, 0};
            ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                         sizeof noLinger);
            socket->abort();
        } else {
            socket->disconnectFromHost();
        }
    };
    // With the socket as the timer's context, the call is dropped when the socket is deleted
    // during the pause.
    const auto endSoon = [socket, end] { QTimer::singleShot(pauseMs, socket, end); };
    socket->flush();
    // The flush may have handed over everything already; no further bytesWritten would come then,
    // so the pause has to start here.
    if (socket->bytesToWrite() == 0) {
        endSoon();
        return;
    }
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, endSoon] {
        if (socket->bytesToWrite() == 0) {
            endSoon();
        }
    });
}

quint16 listenOn(QTcpServer* server, quint16 port)
{
    return server->listen(QHostAddress::LocalHost, port) ? server->serverPort() : 0;
}

} // namespace

HttpLoopbackServer::HttpLoopbackServer(HttpLoopbackWeb& web) : m_web(web) {}

quint16 HttpLoopbackServer::listenPlain(quint16 port)
{
    auto* server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            serve(socket);
        }
    });
    return listenOn(server, port);
}

quint16 HttpLoopbackServer::listenTls(const QString& certificateFile, const QString& keyFile, quint16 port)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(certificateFile), QSsl::Pem));
    // The key file must hold an elliptic curve key; one of another kind does not load as QSsl::Ec.
    tls.setPrivateKey(QSslKey(readFile(keyFile), QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto* server = new QSslServer(this);
    server->setSslConfiguration(tls);
    // QSslServer queues a socket only once its handshake is done, and newConnection does not wait
    // for that; this signal comes when a socket can really be taken.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            serve(socket);
        }
    });
    return listenOn(server, port);
}

void HttpLoopbackServer::serve(QTcpSocket* socket)
{
    m_web.countConnection();
    m_web.pacing.opened();
    socket->setParent(this);
    // The handlers below share ownership of the buffer and the counts, which therefore outlive
    // this call and go when the socket's connections do.
    auto pending = std::make_shared<QByteArray>();
    auto answers = std::make_shared<AnswersInProgress>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending, answers] {
        pending->append(socket->readAll());
        answerRequests(socket, *pending, answers);
    });
    // An answer is over once its last byte has been handed to the socket.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, answers] {
        if (socket->bytesToWrite() == 0) {
            // An empty buffer ends all the answers written so far at once. With three begun and
            // two written, two are reported and the one still delayed stays begun.
            m_web.pacing.answered(answers->written);
            answers->begun -= answers->written;
            answers->written = 0;
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, [this, answers] {
        m_web.pacing.closed();
        // Stalled answers and those whose delay had not run out are still in begun; without this
        // they would count as being answered for good.
        m_web.pacing.answered(answers->begun);
        answers->begun = 0;
        answers->written = 0;
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that came in before readyRead was connected raise no signal of their own, so they are
    // handled here.
    if (socket->bytesAvailable() > 0) {
        pending->append(socket->readAll());
        answerRequests(socket, *pending, answers);
    }
}

void HttpLoopbackServer::answerRequests(QTcpSocket* socket, QByteArray& pending,
                                        const std::shared_ptr<AnswersInProgress>& answers)
{
    qsizetype end = pending.indexOf("\r\n\r\n");
    // One read may bring several heads or part of one. An incomplete head stays in pending until a
    // later read completes it.
    while (end >= 0) {
        const QByteArray head = pending.left(end + 4);
        pending.remove(0, end + 4);
        const HttpAnswer answer = m_web.answerFor(head);
        m_web.pacing.answering();
        ++answers->begun;
        // Returning without a write leaves this request in begun, so it counts as being answered
        // until the client disconnects.
        if (answer.stall) {
            pending.clear();
            return;
        }
        const bool simple = !head.left(head.indexOf("\r\n")).contains(" HTTP/");
        // a simple request: the document alone, then the end
        const QByteArray bytes = simple ? answer.body : responseOf(answer);
        const bool cut = !simple && answer.cutAfter >= 0;
        const int delay = m_web.pacing.answerDelayFor(head);
        QPointer<QTcpSocket> target(socket);
        const auto send = [target, bytes, simple, cut, reset = answer.resetWhenCut, answers] {
            if (target) {
                // Counted before the write, since the flush in endWhenSent may raise bytesWritten
                // at once, and that handler must find this answer in written.
                ++answers->written;
                target->write(bytes);
                if (cut) {
                    endWhenSent(target, reset);
                } else if (simple) {
                    target->disconnectFromHost();
                }
            }
        };
        if (delay > 0) {
            QTimer::singleShot(delay, socket, send);
        } else {
            send();
        }
        // The connection is about to end after such an answer, so this call takes no further head
        // from pending.
        if (simple || cut) {
            return;
        }
        end = pending.indexOf("\r\n\r\n");
    }
}

} // namespace qv::test
