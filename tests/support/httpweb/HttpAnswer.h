#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

namespace qv::test {

// What the HTTP loopback web answers for one path. Content-Length is added
// unless the body goes chunked.
struct HttpAnswer
{
    int status = 200;
    QByteArray reason = "OK";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool chunked = false; // the body in chunks of at most 100 bytes
    bool stall = false;   // the request is read and never answered
};

} // namespace qv::test
