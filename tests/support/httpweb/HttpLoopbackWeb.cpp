/*
 * Answers HTTP requests from a table of paths that a test fills on its own thread while a serving
 * thread reads it, both under one mutex. Calls to listen are run on the serving thread and waited
 * for; setters and log readers touch the shared tables directly. For each request head, answerFor
 * takes the path, runs the observer, logs the head and looks the answer up.
 */
#include "support/httpweb/HttpLoopbackWeb.h"

#include "support/httpweb/HttpLoopbackServer.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace qv::test {

namespace {

// The path of the request line "GET <target> HTTP/1.1", the host dropped
// from an absolute target.
QString pathOf(const QByteArray& head)
{
    const QByteArray line = head.left(head.indexOf("\r\n"));
    QByteArray target = line.mid(line.indexOf(' ') + 1);
    // A request without a version has no second space, so "GET /a" keeps "/a" whole.
    const qsizetype space = target.lastIndexOf(' ');
    if (space >= 0) {
        target.truncate(space);
    }
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    return QString::fromLatin1(target);
}

HttpAnswer notFound()
{
    HttpAnswer answer;
    answer.status = 404;
    answer.reason = "Not Found";
    answer.body = "<html><body>no such page</body></html>";
    return answer;
}

} // namespace

HttpLoopbackWeb::HttpLoopbackWeb()
    : m_thread(std::make_unique<QThread>()), m_server(new HttpLoopbackServer(*this))
{
    m_server->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_server, &QObject::deleteLater);
    m_thread->start();
}

HttpLoopbackWeb::~HttpLoopbackWeb()
{
    // The server uses this object's mutex and tables from its thread, so that thread must have
    // ended before the members are destroyed. The thread's finished signal deletes m_server, not
    // this destructor.
    m_thread->quit();
    m_thread->wait();
}

quint16 HttpLoopbackWeb::listenPlain(quint16 port)
{
    quint16 listened = 0;
    // Blocking keeps the captured references valid until the lambda has run. Called on the serving
    // thread itself, as from a request observer, this would deadlock.
    QMetaObject::invokeMethod(
        m_server, [&] { listened = m_server->listenPlain(port); }, Qt::BlockingQueuedConnection);
    return listened;
}

quint16 HttpLoopbackWeb::listenTls(const QString& certificateFile, const QString& keyFile, quint16 port)
{
    quint16 listened = 0;
    QMetaObject::invokeMethod(
        m_server, [&] { listened = m_server->listenTls(certificateFile, keyFile, port); },
        Qt::BlockingQueuedConnection);
    return listened;
}

void HttpLoopbackWeb::setAnswer(const QString& path, const HttpAnswer& answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(path, answer);
}

void HttpLoopbackWeb::setPage(const QString& path, const QByteArray& body, const QByteArray& contentType)
{
    HttpAnswer answer;
    answer.headers.append({"Content-Type", contentType});
    answer.body = body;
    setAnswer(path, answer);
}

void HttpLoopbackWeb::setRedirect(const QString& path, const QByteArray& location, int status)
{
    HttpAnswer answer;
    answer.status = status;
    answer.reason = "Found";
    answer.headers.append({"Location", location});
    setAnswer(path, answer);
}

void HttpLoopbackWeb::clearAnswers()
{
    QMutexLocker lock(&m_mutex);
    m_answers.clear();
}

void HttpLoopbackWeb::setRequestObserver(std::function<void(const QString& path)> observer)
{
    QMutexLocker lock(&m_mutex);
    m_observer = std::move(observer);
}

QList<QByteArray> HttpLoopbackWeb::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int HttpLoopbackWeb::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

HttpAnswer HttpLoopbackWeb::answerFor(const QByteArray& head)
{
    const QString path = pathOf(head);
    std::function<void(const QString&)> observer;
    {
        QMutexLocker lock(&m_mutex);
        // A copy is taken because setRequestObserver may replace m_observer while the call runs.
        observer = m_observer;
    }
    if (observer) {
        observer(path); // unlocked: it may set answers
    }
    QMutexLocker lock(&m_mutex);
    m_requests.append(head);
    return m_answers.value(path, notFound());
}

void HttpLoopbackWeb::countConnection()
{
    QMutexLocker lock(&m_mutex);
    ++m_connections;
}

QString loopbackUrl(const QString& scheme, quint16 port, const QString& path)
{
    // The path goes in last, so a "%20" in it is not taken for a placeholder. It must bring its
    // own leading slash.
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port).arg(path);
}

} // namespace qv::test
