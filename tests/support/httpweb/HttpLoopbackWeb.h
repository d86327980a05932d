#pragma once

#include "support/ServerPacing.h"
#include "support/httpweb/HttpAnswer.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace qv::test {

class HttpLoopbackServer;

// A small HTTP/1.1 server on 127.0.0.1 for the tests of the modern fetch,
// serving on a thread of its own. It listens on as many ports as asked, each
// plain or over TLS with a certificate of its own, and answers every port
// from the same pages. Connections are kept open between requests. A
// request for an absolute address ("GET http://host/path", as a proxy
// forwards it) is looked up by its path. An unknown path gets 404. A simple
// request without a version ("GET /path") gets the body alone, then the
// connection is closed.
class HttpLoopbackWeb
{
public:
    HttpLoopbackWeb();
    ~HttpLoopbackWeb();
    HttpLoopbackWeb(const HttpLoopbackWeb&) = delete;
    HttpLoopbackWeb& operator=(const HttpLoopbackWeb&) = delete;

    // The port listened on, 0 when listening failed; on the given port, or
    // on one the system picks when it is 0.
    quint16 listenPlain(quint16 port = 0);
    quint16 listenTls(const QString& certificateFile, const QString& keyFile, quint16 port = 0);

    void setAnswer(const QString& path, const HttpAnswer& answer);
    void setPage(const QString& path, const QByteArray& body, const QByteArray& contentType = "text/html");
    void setRedirect(const QString& path, const QByteArray& location, int status = 302);
    void clearAnswers();

    // Called with the path of every request before it is looked up, on the
    // serving thread, so it may still set the answer it asks for.
    void setRequestObserver(std::function<void(const QString& path)> observer);

    // The heads of the requests received, in arrival order.
    QList<QByteArray> requests() const;
    int connectionCount() const;

    // What a request head asks for; logs the head and counts nothing else.
    HttpAnswer answerFor(const QByteArray& head);
    void countConnection();

    ServerPacing pacing;

private:
    mutable QMutex m_mutex;
    QHash<QString, HttpAnswer> m_answers;
    std::function<void(const QString& path)> m_observer;
    QList<QByteArray> m_requests;
    int m_connections = 0;
    std::unique_ptr<QThread> m_thread;
    HttpLoopbackServer* m_server; // lives on m_thread
};

// "http://127.0.0.1:<port><path>" or the same with https.
QString loopbackUrl(const QString& scheme, quint16 port, const QString& path);

} // namespace qv::test
