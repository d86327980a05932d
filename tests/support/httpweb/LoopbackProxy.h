#pragma once

#include <QList>
#include <QMutex>
#include <memory>

class QThread;

namespace qv::test {

class ProxyServer;

// A small HTTP proxy on 127.0.0.1, serving on a thread of its own. It opens
// a tunnel for CONNECT and forwards a request for an absolute address to
// the host it names; a refusing proxy answers every request "403 Forbidden"
// and closes.
class LoopbackProxy
{
public:
    enum class Mode
    {
        Forward,
        Refuse
    };

    explicit LoopbackProxy(Mode mode = Mode::Forward);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    // The port listened on, 0 when listening failed.
    quint16 listen();

    // The first line of each request it was sent ("CONNECT 127.0.0.1:443 HTTP/1.1").
    QList<QByteArray> requestLines() const;
    void logRequestLine(const QByteArray& line);
    Mode mode() const { return m_mode; }

private:
    const Mode m_mode;
    mutable QMutex m_mutex;
    QList<QByteArray> m_lines;
    std::unique_ptr<QThread> m_thread;
    ProxyServer* m_server; // lives on m_thread
};

} // namespace qv::test
