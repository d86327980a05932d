#pragma once

#include <QList>
#include <QObject>

class QTcpServer;

namespace qv::test {

class LoopbackConnection;
class LoopbackSite;

// The listening side of the loopback web. Lives on the thread whose event
// loop serves it.
class LoopbackServer : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackServer(LoopbackSite& site);
    ~LoopbackServer() override;

    // Listens on 127.0.0.1 on the given port, or on one the system picks
    // when it is 0; 0 when that failed.
    quint16 listen(quint16 port = 0);
    // Closes the listener and every open connection.
    void shutdown();

private:
    void acceptConnections();
    void dropFinishedConnections();

    LoopbackSite& m_site;
    QTcpServer* m_server = nullptr;
    QList<LoopbackConnection*> m_connections;
};

} // namespace qv::test
