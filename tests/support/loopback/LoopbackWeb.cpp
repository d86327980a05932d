/*
 * Pairs one site object, which takes the pages, faults, pacing and request log, with a server that
 * each start() or startInThread() makes anew on that site. The site is created with this object
 * and outlives every server, so what is set before a start, or between a stop and the next start,
 * still holds. Setters and log queries go straight to the site on the caller's thread, while the
 * server may be using the same site on a thread of its own.
 */
#include "support/loopback/LoopbackWeb.h"

#include "support/loopback/LoopbackServer.h"
#include "support/loopback/LoopbackSite.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>

namespace qv::test {

LoopbackWeb::LoopbackWeb() : m_site(std::make_unique<LoopbackSite>()) {}

LoopbackWeb::~LoopbackWeb()
{
    stop();
}

bool LoopbackWeb::start(quint16 port)
{
    stop();
    m_server = std::make_unique<LoopbackServer>(*m_site);
    m_port = m_server->listen(port);
    return m_port != 0;
}

bool LoopbackWeb::startInThread(quint16 wanted)
{
    // A QThread must not be destroyed while it runs, so the thread of an earlier start has to end
    // before m_thread is replaced.
    stop();
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("LoopbackWeb"));
    m_server = std::make_unique<LoopbackServer>(*m_site);
    m_server->moveToThread(m_thread.get());
    m_thread->start();
    quint16 port = 0;
    // Sockets belong to the thread that creates them, so listen() runs on the serving thread,
    // after the move. Blocking keeps the local `port` alive, and has it written before it is read
    // below.
    QMetaObject::invokeMethod(
        m_server.get(), [this, &port, wanted] { port = m_server->listen(wanted); },
        Qt::BlockingQueuedConnection);
    m_port = port;
    return m_port != 0;
}

void LoopbackWeb::stop()
{
    if (m_thread) {
        // Shut down on the server's own thread, then hand the object back
        // here so it is deleted on the thread that owns it.
        QThread* home = QThread::currentThread();
        // The blocking call would wait for itself if stop() ran on the serving thread, so a
        // request observer there must not call it.
        QMetaObject::invokeMethod(
            m_server.get(),
            [this, home] {
                m_server->shutdown();
                m_server->moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }
    // After start() this alone ends the server; with nothing started it does nothing.
    m_server.reset();
    m_port = 0;
}

QString LoopbackWeb::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString LoopbackWeb::url(const QString& path) const
{
    return QStringLiteral("http://") + host() + path;
}

void LoopbackWeb::setPage(const QString& path, const QByteArray& body)
{
    m_site->setPage(path, body);
}

void LoopbackWeb::removePage(const QString& path)
{
    m_site->removePage(path);
}

void LoopbackWeb::clearPages()
{
    m_site->clearPages();
}

void LoopbackWeb::setFault(const QString& path, Fault fault)
{
    m_site->setFault(path, fault);
}

void LoopbackWeb::clearFault(const QString& path)
{
    m_site->clearFault(path);
}

void LoopbackWeb::setDefaultFault(Fault fault)
{
    m_site->setDefaultFault(fault);
}

void LoopbackWeb::setDripPace(int bytes, int intervalMs)
{
    m_site->setDripPace({bytes, intervalMs});
}

void LoopbackWeb::setRequestObserver(std::function<void(const QString& path)> observer)
{
    m_site->setRequestObserver(std::move(observer));
}

void LoopbackWeb::setFlood(const QByteArray& filler, qint64 totalBytes)
{
    m_site->setFlood({filler, totalBytes});
}

QList<QByteArray> LoopbackWeb::requests() const
{
    return m_site->requests();
}

QStringList LoopbackWeb::requestedPaths() const
{
    return m_site->requestedPaths();
}

ServerPacing& LoopbackWeb::pacing()
{
    return m_site->pacing;
}

int LoopbackWeb::connectionCount() const
{
    return m_site->connectionCount();
}

void LoopbackWeb::clearLog()
{
    m_site->clearLog();
}

quint16 LoopbackWeb::refusingPort()
{
    // A port the system just handed out and that is closed again is not
    // handed out again at once, so nothing listens on it for a while.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString LoopbackWeb::refusingUrl(const QString& path)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(refusingPort()) + path;
}

} // namespace qv::test
