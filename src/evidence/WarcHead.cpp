/*
 * Reads fields and a response out of WARC records by searching their bytes, without building a
 * table of the head. A blank line (headEnd) ends both a record's head and an HTTP head, so
 * responseOf() looks for it twice: first for where the block starts, then, inside the block that
 * Content-Length measures, for where the body starts.
 */
#include "evidence/WarcHead.h"

#include <algorithm>

namespace qv {

namespace {

const QByteArray headEnd = "\r\n\r\n";

// The value of the field in the head that begins at `at` and ends at `end`.
QByteArray fieldIn(const QByteArray& bytes, qsizetype at, qsizetype end, const QByteArray& name)
{
    // The leading CRLF ties the name to a line's start, so "Type" does not match inside
    // "WARC-Type".
    const QByteArray label = "\r\n" + name + ": ";
    const qsizetype found = bytes.indexOf(label, at);
    if (found < 0 || found >= end) {
        return {};
    }
    const qsizetype valueStart = found + label.size();
    const qsizetype valueEnd = bytes.indexOf("\r\n", valueStart);
    return bytes.mid(valueStart, std::min(valueEnd, end) - valueStart);
}

} // namespace

QByteArray warcHeadField(const QByteArray& record, const QByteArray& name)
{
    const qsizetype end = record.indexOf(headEnd);
    return end < 0 ? QByteArray() : fieldIn(record, 0, end, name);
}

bool isWarcRecord(const QByteArray& record)
{
    return record.startsWith("WARC/1.1\r\n") && record.contains(headEnd);
}

HttpMessage responseOf(const QByteArray& records)
{
    const qsizetype response = records.indexOf("\r\nWARC-Type: response\r\n");
    if (response < 0) {
        return {};
    }
    const qsizetype blockStart = records.indexOf(headEnd, response);
    if (blockStart < 0) {
        return {};
    }
    bool ok = false;
    // The search starts at the WARC-Type line, so a Content-Length written before that line is not
    // seen; serialized() writes it after.
    const qint64 length = fieldIn(records, response, blockStart, "Content-Length").toLongLong(&ok);
    if (!ok || length < 0 || length > records.size() - blockStart - headEnd.size()) {
        return {};
    }
    const QByteArray block = records.mid(blockStart + headEnd.size(), length);
    const qsizetype bodyStart = block.indexOf(headEnd);
    if (bodyStart < 0) {
        return {};
    }
    // For "HTTP/1.1 200 OK\r\nA: b\r\n\r\nhi" bodyStart is 21: the head takes 23 bytes, keeping
    // the last header's CRLF, and the body begins at 25.
    return {block.first(bodyStart + 2), block.mid(bodyStart + headEnd.size())};
}

} // namespace qv
