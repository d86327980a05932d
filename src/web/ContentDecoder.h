#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace qv {

// Undoes an answer's content coding as its body arrives: identity, gzip (and
// x-gzip), deflate (zlib-wrapped or raw, as servers send both). The decoded
// bytes never pass the bound given; what would go beyond it is not decoded.
class ContentDecoder
{
public:
    enum class Coding
    {
        Identity,
        Gzip,
        Deflate,
        Unknown, // a coding the program does not offer (br, zstd, ...)
    };
    // What the body came to, once all of it was fed.
    enum class Verdict
    {
        Whole,      // decoded to its stream's end (or no coding, or no body at all)
        EndedEarly, // the compressed stream stopped before its end
        Corrupt,    // the compressed stream is broken
        Unknown,    // the coding is not one this decoder reads
    };

    // `contentEncoding` is the Content-Encoding header's value as it came.
    ContentDecoder(QByteArrayView contentEncoding, qsizetype maxDecodedBytes);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes the next bytes of the body as they came and appends what they
    // give to `decoded`, until the bound is reached.
    void feed(QByteArrayView bytes, QByteArray& decoded);
    // The decoded body reached the bound with more of it to come.
    bool reachedBound() const { return m_reachedBound; }
    Verdict verdict() const;
    Coding coding() const { return m_coding; }

private:
    void startInflating();
    void inflateFrom(QByteArrayView bytes, QByteArray& decoded);

    struct Stream;
    Coding m_coding;
    qsizetype m_maxDecodedBytes;
    std::unique_ptr<Stream> m_stream;
    QByteArray m_head;         // the first bytes of a deflate body, until the wrapping shows
    QByteArray m_memberHead;   // a lone first byte after a gzip member, until the next read
    bool m_pastStream = false; // what followed the stream's end was no further member
    bool m_sawInput = false;
    bool m_ended = false;
    bool m_corrupt = false;
    bool m_reachedBound = false;
};

} // namespace qv
