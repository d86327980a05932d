#pragma once

#include "support/loopback/Fault.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QThread;

namespace qv::test {

class ServerPacing;

class LoopbackServer;
class LoopbackSite;

// A small web server on 127.0.0.1 (port picked by the system) for the tests.
//
// A request without a version ("GET /path" CR LF CR LF) is answered with the
// document alone; a request with one ("GET http://host/path HTTP/1.0", as
// sent to a proxy) with a status line, headers, an empty line and the body.
// Pages are looked up by path with query, as the request line has it
// ("/bin/search?p=acme&n=100"); for an absolute address the text from the
// first "/" after the host on. An unknown path gets an empty body (a 404
// status line in the versioned form), then the connection is closed. A
// request ends at its first empty line.
//
// Every request is logged byte for byte, in arrival order.
//
// start() serves on the calling thread: the server answers only while that
// thread processes events (as the page fetcher's wait does). startInThread()
// serves on a thread of its own, so the server keeps answering while the
// test blocks, e.g. in QProcess::waitForFinished or a blocking socket call.
// Every member may be called from the test's thread in both modes.
class LoopbackWeb
{
public:
    LoopbackWeb();
    ~LoopbackWeb();
    LoopbackWeb(const LoopbackWeb&) = delete;
    LoopbackWeb& operator=(const LoopbackWeb&) = delete;

    // Both listen on the given port, or on one the system picks when it is 0.
    bool start(quint16 port = 0);
    bool startInThread(quint16 port = 0);
    // Closes the listener and every connection; also done by the destructor.
    void stop();

    quint16 port() const { return m_port; }
    QString host() const;                   // "127.0.0.1:<port>"
    QString url(const QString& path) const; // "http://127.0.0.1:<port>" + path

    // Pages may be set, changed and removed at any time, also between fetches.
    void setPage(const QString& path, const QByteArray& body);
    void removePage(const QString& path);
    void clearPages();

    // A fault for one path, or for every path that has none of its own.
    // The partial faults send the first half (size / 2 bytes) of the answer.
    void setFault(const QString& path, Fault fault);
    void clearFault(const QString& path);
    void setDefaultFault(Fault fault);
    // Fault::Drip sends `bytes` bytes every `intervalMs` ms (default 16 every 5 ms).
    void setDripPace(int bytes, int intervalMs);
    // Fault::Flood sends the answer, then `filler` repeated until `totalBytes`
    // have gone out (0: until the client closes). Each burst is generated as
    // the socket drains, so even an endless flood costs the server little memory.
    void setFlood(const QByteArray& filler, qint64 totalBytes);

    // Called with the looked-up path of every request before it is answered,
    // on the serving thread, so it may still set the page it asks for. Set
    // it before the server starts.
    void setRequestObserver(std::function<void(const QString& path)> observer);

    QList<QByteArray> requests() const; // every request's bytes, in arrival order
    QStringList requestedPaths() const; // the looked-up path of each request
    int connectionCount() const;        // connections accepted
    void clearLog();
    ServerPacing& pacing();

    // A port on 127.0.0.1 with nothing listening (connecting is refused).
    static quint16 refusingPort();
    static QString refusingUrl(const QString& path);

private:
    std::unique_ptr<LoopbackSite> m_site;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
};

} // namespace qv::test
