#pragma once

#include <QObject>

class QTcpSocket;

namespace qv::test {

class LoopbackProxy;

// The listening side of the loopback proxy; lives on its thread.
class ProxyServer : public QObject
{
    Q_OBJECT

public:
    explicit ProxyServer(LoopbackProxy& proxy);
    quint16 listen();

private:
    void serve(QTcpSocket* client);
    void openUpstream(QTcpSocket* client, const QByteArray& head, QByteArray rest);

    LoopbackProxy& m_proxy;
};

} // namespace qv::test
