#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>

namespace qv::test {

// A web server on 127.0.0.1 in a thread of its own, so that it answers while
// the test's thread waits for a child program: every request is kept and
// answered "200 OK".
class HttpReceiver
{
public:
    HttpReceiver();
    ~HttpReceiver();
    HttpReceiver(const HttpReceiver&) = delete;
    HttpReceiver& operator=(const HttpReceiver&) = delete;

    quint16 port() const { return m_port; }
    QList<QByteArray> bodies() const; // the request bodies, in order

private:
    friend class HttpReceiverWorker;
    void keep(const QByteArray& body);

    QThread m_thread;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<QByteArray> m_bodies;
};

} // namespace qv::test
