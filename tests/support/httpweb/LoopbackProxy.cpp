/*
 * Runs a ProxyServer on a thread of its own and keeps the log of request lines, which the proxy
 * thread appends to and a test reads under the mutex.
 */
#include "support/httpweb/LoopbackProxy.h"

#include "support/httpweb/ProxyServer.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace qv::test {

LoopbackProxy::LoopbackProxy(Mode mode)
    : m_mode(mode), m_thread(std::make_unique<QThread>()), m_server(new ProxyServer(*this))
{
    m_server->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_server, &QObject::deleteLater);
    m_thread->start();
}

LoopbackProxy::~LoopbackProxy()
{
    // The proxy thread logs into this object, so it has to end before the members go.
    m_thread->quit();
    m_thread->wait();
}

quint16 LoopbackProxy::listen()
{
    quint16 port = 0;
    QMetaObject::invokeMethod(
        m_server, [&] { port = m_server->listen(); }, Qt::BlockingQueuedConnection);
    return port;
}

QList<QByteArray> LoopbackProxy::requestLines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void LoopbackProxy::logRequestLine(const QByteArray& line)
{
    QMutexLocker lock(&m_mutex);
    m_lines.append(line);
}

} // namespace qv::test
