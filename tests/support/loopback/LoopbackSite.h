#pragma once

#include "support/ServerPacing.h"
#include "support/loopback/Fault.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::test {

// What the loopback web answers, and the log of what it was asked. Shared by
// the test and the server, which may run on a thread of its own, so every
// member is guarded by one mutex.
class LoopbackSite
{
public:
    struct Answer
    {
        QByteArray bytes;
        Fault fault = Fault::None;
    };

    struct DripPace
    {
        int bytes = 16;
        int intervalMs = 5;
    };

    void setPage(const QString& path, const QByteArray& body);
    void removePage(const QString& path);
    void clearPages();
    void setFault(const QString& path, Fault fault);
    void clearFault(const QString& path);
    void setDefaultFault(Fault fault);
    void setDripPace(DripPace pace);
    void setRequestObserver(std::function<void(const QString& path)> observer);
    DripPace dripPace() const;

    // What Fault::Flood sends after the answer: `filler` again and again,
    // until `totalBytes` have gone out in all (answer included), then it
    // closes; a total of 0 never stops.
    struct Flood
    {
        QByteArray filler = QByteArrayLiteral("flood ");
        qint64 totalBytes = 0;
    };
    void setFlood(const Flood& flood);
    Flood flood() const;

    // Logs the request and composes its answer: the document alone for a
    // request without a version, status line, headers, an empty line and
    // the body for one with a version.
    Answer answer(const QByteArray& request);
    // A request the client gave up on before its end.
    void logIncomplete(const QByteArray& request);
    void countConnection();

    QList<QByteArray> requests() const;
    QStringList requestedPaths() const;
    int connectionCount() const;
    void clearLog();

    ServerPacing pacing;

private:
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, Fault> m_faults;
    Fault m_defaultFault = Fault::None;
    DripPace m_dripPace;
    std::function<void(const QString& path)> m_observer;
    Flood m_flood;
    QList<QByteArray> m_requests;
    QStringList m_paths;
    int m_connections = 0;
};

} // namespace qv::test
