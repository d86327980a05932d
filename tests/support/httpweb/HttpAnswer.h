#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

namespace qv::test {

// What the HTTP loopback web answers for one path. Content-Length is added
// unless the body goes chunked, and always for the whole body, also when the
// answer is cut short.
struct HttpAnswer
{
    int status = 200;
    QByteArray reason = "OK";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool chunked = false; // the body in chunks of at most 100 bytes
    bool stall = false;   // the request is read and never answered
    // Informational answers sent before this one, each a status line with
    // its header lines ("HTTP/1.1 103 Early Hints\r\nLink: </a.css>").
    QList<QByteArray> interim;
    // When not negative: only this many bytes of the body as sent (its
    // chunks, when chunked) go out, and a moment later the connection ends.
    qsizetype cutAfter = -1;
    bool resetWhenCut = false; // a cut answer ends with a TCP reset, not a close
};

} // namespace qv::test
