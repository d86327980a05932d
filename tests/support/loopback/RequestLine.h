#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// The parts of a request's first line that the loopback web looks at.
struct RequestLine
{
    QString target;    // as sent: "/x?y" or "http://host/x?y"
    QString path;      // the target's path with query: "/x?y"; "/" when it has none
    bool hasVersion{}; // "GET /x HTTP/1.0" rather than "GET /x"

    static RequestLine parse(const QByteArray& request);
};

} // namespace qv::test
