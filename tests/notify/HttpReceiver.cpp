/*
 * Runs a small HTTP server in a thread of its own and collects the body of each complete POST-like
 * request. The constructor starts the thread and returns once the port is known. From then on
 * accept() and read() run in that thread, and keep() and bodies() meet at a mutex-guarded list.
 */
#include "HttpReceiver.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace qv::test {

class HttpReceiverWorker : public QTcpServer
{
public:
    explicit HttpReceiverWorker(HttpReceiver& owner) : m_owner(owner)
    {
        connect(this, &QTcpServer::newConnection, this, &HttpReceiverWorker::accept);
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket)
    {
        // One request may arrive in several reads, so the bytes are gathered per socket until the
        // header and the announced length are there. With a blank line at 50 and Content-Length 5,
        // nothing is kept below 59 bytes.
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        qsizetype length = 0;
        for (const QByteArray& line : request.left(headerEnd).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-length:")) {
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        if (request.size() < headerEnd + 4 + length) {
            return;
        }
        m_owner.keep(request.mid(headerEnd + 4, length));
        m_pending.remove(socket);
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    HttpReceiver& m_owner;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

HttpReceiver::HttpReceiver()
{
    auto* worker = new HttpReceiverWorker(*this);
    worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread.start();
    // The blocking call needs the event loop started above. It makes m_port set before the
    // constructor returns, so port() needs no lock.
    QMetaObject::invokeMethod(
        worker,
        [this, worker] {
            worker->listen(QHostAddress::LocalHost, 0);
            m_port = worker->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

HttpReceiver::~HttpReceiver()
{
    m_thread.quit();
    m_thread.wait();
}

QList<QByteArray> HttpReceiver::bodies() const
{
    QMutexLocker lock(&m_mutex);
    return m_bodies;
}

void HttpReceiver::keep(const QByteArray& body)
{
    QMutexLocker lock(&m_mutex);
    m_bodies << body;
}

} // namespace qv::test
