/*
 * Accepts connections on one listener and gives each to a LoopbackConnection it owns. A new
 * arrival first clears out the finished ones; the others stay until shutdown. The site must
 * outlive this object, since connections report to its pacing even while they are destroyed.
 */
#include "support/loopback/LoopbackServer.h"

#include "support/loopback/LoopbackConnection.h"
#include "support/loopback/LoopbackSite.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace qv::test {

LoopbackServer::LoopbackServer(LoopbackSite& site) : m_site(site) {}

LoopbackServer::~LoopbackServer()
{
    shutdown();
}

quint16 LoopbackServer::listen(quint16 port)
{
    // Listening again replaces the old listener and drops its connections.
    shutdown();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackServer::acceptConnections);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        shutdown();
        return 0;
    }
    return m_server->serverPort();
}

void LoopbackServer::shutdown()
{
    qDeleteAll(m_connections);
    m_connections.clear();
    delete m_server;
    m_server = nullptr;
}

void LoopbackServer::acceptConnections()
{
    // Finished connections are deleted here rather than by deleteLater, which
    // would wait for an event loop that a nested wait may never return to.
    dropFinishedConnections();
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_site.countConnection();
        // This comes before the connection is made, because its constructor may already read a
        // request and ask the pacing for a delay.
        m_site.pacing.opened();
        m_connections << new LoopbackConnection(socket, m_site, this);
    }
}

void LoopbackServer::dropFinishedConnections()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if ((*it)->isFinished()) {
            delete *it;
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace qv::test
