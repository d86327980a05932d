#pragma once

#include <QByteArray>

namespace qv {

// Reading what a WARC record, as one gzip member holds it, says of itself.

// The value of the named field in the record's head ("" when it has none),
// the name compared as this program writes it.
QByteArray warcHeadField(const QByteArray& record, const QByteArray& name);

// Whether the bytes begin a WARC/1.1 record whose head is whole.
bool isWarcRecord(const QByteArray& record);

// The HTTP message of the first response record among the records: its
// head (the status line and the headers, each ending in CRLF) and its body;
// both "" when there is none or it is not whole.
struct HttpMessage
{
    QByteArray head;
    QByteArray body;
};
HttpMessage responseOf(const QByteArray& records);

} // namespace qv
