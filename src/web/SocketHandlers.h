#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The five notifications of dsSocket1, the page fetcher's socket (the
// socket layer), each delivered to the handler of its name, on the thread
// that owns the layer, only while that thread processes events.
class SocketHandlers
{
public:
    virtual ~SocketHandlers() = default;

    virtual void dsSocket1_Connect() = 0;
    // Follows the connected notification, once per connection.
    virtual void dsSocket1_SendReady() = 0;
    // Chunks arrive in order.
    virtual void dsSocket1_Receive(const QByteArray& chunk) = 0;
    // The peer has closed the connection.
    virtual void dsSocket1_Close() = 0;
    // The connection has failed, or the attempt has not succeeded in time.
    virtual void dsSocket1_Exception(qint16 errorCode, const QString& description) = 0;
};

} // namespace qv
