/*
 * Accepts proxy clients, reads the first request head of each and either refuses it or connects to
 * the host it names. Once the upstream socket is connected, both sockets are piped into each
 * other, so later bytes pass through unread and only the first request line is logged. The work
 * runs on signals in one event loop, without waiting.
 */
#include "support/httpweb/ProxyServer.h"

#include "support/httpweb/LoopbackProxy.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace qv::test {

namespace {

struct Target
{
    QString host;
    quint16 port = 0;
};

// Where "CONNECT host:port ..." or "GET http://host:port/path ..." goes.
Target targetOf(const QByteArray& requestLine)
{
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() < 2) {
        return {};
    }
    if (parts[0] == "CONNECT") {
        const qsizetype colon = parts[1].lastIndexOf(':');
        return {QString::fromLatin1(parts[1].left(colon)),
                static_cast<quint16>(parts[1].mid(colon + 1).toUInt())};
    }
    const QUrl url(QString::fromLatin1(parts[1]));
    return {url.host(), static_cast<quint16>(url.port(80))};
}

// Sends what one side says to the other until either closes.
void pipe(QTcpSocket* from, QTcpSocket* to)
{
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    QObject::connect(from, &QTcpSocket::disconnected, to, &QTcpSocket::disconnectFromHost);
}

} // namespace

ProxyServer::ProxyServer(LoopbackProxy& proxy) : m_proxy(proxy) {}

quint16 ProxyServer::listen()
{
    auto* server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        while (QTcpSocket* client = server->nextPendingConnection()) {
            serve(client);
        }
    });
    return server->listen(QHostAddress::LocalHost, 0) ? server->serverPort() : 0;
}

void ProxyServer::serve(QTcpSocket* client)
{
    client->setParent(this);
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    auto pending = std::make_shared<QByteArray>();
    // The handler has to disconnect itself, but its connection is known only after connect
    // returns, hence the shared holder.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(client, &QTcpSocket::readyRead, client, [this, client, pending, conn] {
        pending->append(client->readAll());
        const qsizetype end = pending->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        // From here on the bytes belong to the pipe; a handler still connected would take them
        // away from it.
        disconnect(*conn);
        const QByteArray head = pending->left(end + 4);
        // Logged before the mode is looked at, so refused requests appear in the log too.
        m_proxy.logRequestLine(head.left(head.indexOf("\r\n")));
        if (m_proxy.mode() == LoopbackProxy::Mode::Refuse) {
            client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        openUpstream(client, head, pending->mid(end + 4));
    });
}

void ProxyServer::openUpstream(QTcpSocket* client, const QByteArray& head, QByteArray rest)
{
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const Target target = targetOf(requestLine);
    auto* upstream = new QTcpSocket(client);
    const bool tunnel = requestLine.startsWith("CONNECT ");
    connect(upstream, &QTcpSocket::connected, client, [client, upstream, tunnel, head, rest] {
        pipe(client, upstream);
        pipe(upstream, client);
        if (tunnel) {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        } else {
            upstream->write(head);
        }
        // The order keeps the client's stream intact: the head, what came along with it, then what
        // arrived during the connect, when no handler was reading. A tunnel's head is meant for
        // the proxy and is not passed on.
        upstream->write(rest);
        upstream->write(client->readAll());
    });
    connect(upstream, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError) {
        client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
    });
    upstream->connectToHost(target.host, target.port);
}

} // namespace qv::test
