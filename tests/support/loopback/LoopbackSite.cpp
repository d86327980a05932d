/*
 * Holds the pages, faults and settings a test may change while a server reads them, and logs what
 * arrives. Each method takes the mutex itself and the getters return copies, so no caller keeps a
 * reference into guarded data. In answer, the observer runs first; then the request is logged and
 * its page and fault are looked up under one lock.
 */
#include "support/loopback/LoopbackSite.h"

#include "support/loopback/RequestLine.h"

#include <QMutexLocker>

namespace qv::test {

namespace {

QByteArray withStatusAndHeaders(const QByteArray& body, bool found)
{
    QByteArray answer = found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n";
    answer += "Content-Type: text/html\r\n";
    // An unknown path has an empty body, so its 404 goes out with "Content-Length: 0".
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += "\r\n";
    answer += body;
    return answer;
}

} // namespace

void LoopbackSite::setPage(const QString& path, const QByteArray& body)
{
    QMutexLocker lock(&m_mutex);
    m_pages.insert(path, body);
}

void LoopbackSite::removePage(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_pages.remove(path);
}

void LoopbackSite::clearPages()
{
    QMutexLocker lock(&m_mutex);
    m_pages.clear();
}

void LoopbackSite::setFault(const QString& path, Fault fault)
{
    QMutexLocker lock(&m_mutex);
    m_faults.insert(path, fault);
}

void LoopbackSite::clearFault(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // The path falls back to the default fault. Setting Fault::None instead would exempt it from
    // that default.
    m_faults.remove(path);
}

void LoopbackSite::setDefaultFault(Fault fault)
{
    QMutexLocker lock(&m_mutex);
    m_defaultFault = fault;
}

void LoopbackSite::setDripPace(DripPace pace)
{
    QMutexLocker lock(&m_mutex);
    m_dripPace = pace;
}

void LoopbackSite::setRequestObserver(std::function<void(const QString& path)> observer)
{
    QMutexLocker lock(&m_mutex);
    m_observer = std::move(observer);
}

LoopbackSite::DripPace LoopbackSite::dripPace() const
{
    QMutexLocker lock(&m_mutex);
    return m_dripPace;
}

void LoopbackSite::setFlood(const Flood& flood)
{
    QMutexLocker lock(&m_mutex);
    m_flood = flood;
}

LoopbackSite::Flood LoopbackSite::flood() const
{
    QMutexLocker lock(&m_mutex);
    return m_flood;
}

LoopbackSite::Answer LoopbackSite::answer(const QByteArray& request)
{
    const RequestLine line = RequestLine::parse(request);
    std::function<void(const QString&)> observer;
    {
        QMutexLocker lock(&m_mutex);
        // The observer is copied under the lock but called without it: it may call setPage or
        // setFault, which lock the same non-recursive mutex. What it sets is used for this very
        // request.
        observer = m_observer;
    }
    if (observer) {
        observer(line.path);
    }
    QMutexLocker lock(&m_mutex);
    m_requests << request;
    m_paths << line.path;
    const auto page = m_pages.constFind(line.path);
    const bool found = page != m_pages.constEnd();
    const QByteArray body = found ? page.value() : QByteArray();
    Answer answer;
    // Without a version there is no status to send, so an unknown path then yields no bytes at
    // all.
    answer.bytes = line.hasVersion ? withStatusAndHeaders(body, found) : body;
    // The fault does not depend on the page: a path without one can still stall or drip.
    answer.fault = m_faults.value(line.path, m_defaultFault);
    return answer;
}

void LoopbackSite::logIncomplete(const QByteArray& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests << request;
    // Both lists grow together, so an index means the same request in each.
    m_paths << RequestLine::parse(request).path;
}

void LoopbackSite::countConnection()
{
    QMutexLocker lock(&m_mutex);
    ++m_connections;
}

QList<QByteArray> LoopbackSite::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QStringList LoopbackSite::requestedPaths() const
{
    QMutexLocker lock(&m_mutex);
    return m_paths;
}

int LoopbackSite::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void LoopbackSite::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    m_paths.clear();
    m_connections = 0;
}

} // namespace qv::test
