/*
 * Builds canned HTTP answers for a loopback server and runs a single fetch to its end. The answer
 * builders stack: a plain page gains a coding, a status, a redirect or a cut, and each step
 * returns a changed copy. The compression helpers make real deflate and gzip bytes, which tests
 * can then damage at known offsets.
 */
#pragma once

#include "support/httpweb/HttpAnswer.h"
#include "web/ModernFetcher.h"

#include <QTest>
#include <QtEndian>

// Answers the HTTP loopback web gives in the modern fetch's tests, and one
// fetch waited for.
namespace qv::test::answers {

// The tests set their fetcher's time-out to half of this, so a stalled fetch ends by itself before
// the wait does.
inline constexpr int waitMs = 20000;

inline FetchResult fetchOnce(ModernFetcher& fetcher, const QString& address)
{
    FetchResult result;
    bool done = false;
    fetcher.start(address, [&](const FetchResult& r) {
        result = r;
        done = true;
    });
    // Waiting runs the event loop, which lets the fetch go on in this same thread.
    if (!QTest::qWaitFor([&] { return done; }, waitMs)) {
        result.reason = QStringLiteral("the test gave up waiting");
    }
    return result;
}

// The zlib stream HTTP calls deflate: qCompress without its length prefix.
inline QByteArray deflated(const QByteArray& data)
{
    return qCompress(data).mid(4);
}

inline quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// A gzip member: its header, the raw deflate data inside the zlib stream,
// the CRC-32 and the length.
inline QByteArray gzipped(const QByteArray& data)
{
    // Drops the two-byte zlib header and the four-byte Adler-32 at the end.
    const QByteArray rawDeflate = deflated(data).mid(2).chopped(4);
    // The length is given because the header holds NUL bytes. Deflate data therefore starts at
    // offset 10.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + rawDeflate +
           littleEndian32(crc32Of(data)) + littleEndian32(static_cast<quint32>(data.size()));
}

inline HttpAnswer page(const QByteArray& body, const QByteArray& contentType = "text/html")
{
    HttpAnswer answer;
    answer.headers.append({"Content-Type", contentType});
    answer.body = body;
    return answer;
}

inline HttpAnswer encoded(const QByteArray& body, const QByteArray& encoding)
{
    HttpAnswer answer = page(body);
    answer.headers.append({"Content-Encoding", encoding});
    return answer;
}

inline HttpAnswer status(int code, const QByteArray& reason)
{
    // This body is 24 bytes long, a number the tests' expected reasons and Content-Range repeat.
    HttpAnswer answer = page("<html>status page</html>");
    answer.status = code;
    answer.reason = reason;
    return answer;
}

inline HttpAnswer bodiless(int code, const QByteArray& reason)
{
    HttpAnswer answer = status(code, reason);
    answer.body.clear();
    return answer;
}

inline HttpAnswer cutAfter(HttpAnswer answer, qsizetype bytes, bool reset)
{
    answer.cutAfter = bytes;
    answer.resetWhenCut = reset;
    return answer;
}

inline HttpAnswer redirectTo(int code, const QByteArray& location)
{
    HttpAnswer answer = bodiless(code, "Moved");
    // A null location leaves the header out, while an empty one ("") still sends it without a
    // value.
    if (!location.isNull()) {
        answer.headers.append({QByteArray("Location"), location});
    }
    return answer;
}

} // namespace qv::test::answers
