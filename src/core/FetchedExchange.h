#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace qv {

// What one fetch sent and got back, as the fetch saw it, so that a copy of
// it can be kept without fetching again.
struct FetchedExchange
{
    using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

    QString requestedAddress;    // the address asked for
    QString finalAddress;        // the address the last redirect led to
    QStringList redirects;       // the addresses passed on the way, in order
    QDateTime fetchedAt;         // when the request went out, UTC
    QString ipAddress;           // the server's address, "" when the fetch cannot tell
    QByteArray requestHead;      // "GET /path HTTP/1.1\r\n" and the request headers, up to the blank line
    bool requestRebuilt = false; // the head is rebuilt from what the program set, not the bytes sent
    QByteArray statusLine;       // "HTTP/1.1 200 OK"
    HeaderList responseHeaders;
    QByteArray body;      // the body as it came: its content coding kept, its chunking undone
    bool bodyCut = false; // it was cut at the page size bound
};

using SharedExchange = std::shared_ptr<const FetchedExchange>;

} // namespace qv
