#include "web/ContentDecoder.h"

#include <algorithm>
#include <utility>
#include <zlib.h>

namespace qv {

namespace {

constexpr qsizetype outputStep = 64 * 1024;
constexpr int gzipWindow = 16 + MAX_WBITS;
constexpr int rawDeflateWindow = -MAX_WBITS;

ContentDecoder::Coding codingNamed(QByteArrayView value)
{
    const QByteArray name = value.toByteArray().trimmed().toLower();
    if (name.isEmpty() || name == "identity") {
        return ContentDecoder::Coding::Identity;
    }
    if (name == "gzip" || name == "x-gzip") {
        return ContentDecoder::Coding::Gzip;
    }
    if (name == "deflate") {
        return ContentDecoder::Coding::Deflate;
    }
    return ContentDecoder::Coding::Unknown;
}

// A zlib header: compression method 8 and a check that makes the first two
// bytes a multiple of 31. Raw deflate data rarely starts so.
bool startsZlibWrapped(QByteArrayView head)
{
    const auto first = static_cast<unsigned char>(head[0]);
    const auto second = static_cast<unsigned char>(head[1]);
    return (first & 0x0f) == 8 && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

bool startsGzipMember(const z_stream& z)
{
    return z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b;
}

} // namespace

struct ContentDecoder::Stream
{
    ~Stream() { inflateEnd(&z); }
    z_stream z{};
};

ContentDecoder::ContentDecoder(QByteArrayView contentEncoding, qsizetype maxDecodedBytes)
    : m_coding(codingNamed(contentEncoding)), m_maxDecodedBytes(maxDecodedBytes)
{}

ContentDecoder::~ContentDecoder() = default;

void ContentDecoder::feed(QByteArrayView bytes, QByteArray& decoded)
{
    if (bytes.isEmpty() || m_reachedBound || m_corrupt || m_pastStream) {
        return;
    }
    m_sawInput = true;
    switch (m_coding) {
    case Coding::Identity: {
        const qsizetype room = std::max<qsizetype>(0, m_maxDecodedBytes - decoded.size());
        decoded.append(bytes.first(std::min(room, bytes.size())));
        m_reachedBound = bytes.size() > room;
        return;
    }
    case Coding::Unknown:
        return;
    case Coding::Gzip:
        startInflating();
        if (!m_memberHead.isEmpty()) {
            const QByteArray joined = std::exchange(m_memberHead, QByteArray()) + bytes.toByteArray();
            inflateFrom(joined, decoded);
            return;
        }
        inflateFrom(bytes, decoded);
        return;
    case Coding::Deflate:
        if (!m_stream) {
            m_head.append(bytes);
            if (m_head.size() < 2) {
                return;
            }
            startInflating();
            const QByteArray head = std::exchange(m_head, QByteArray());
            inflateFrom(head, decoded);
            return;
        }
        inflateFrom(bytes, decoded);
        return;
    }
}

void ContentDecoder::startInflating()
{
    if (m_stream) {
        return;
    }
    m_stream = std::make_unique<Stream>();
    int window = gzipWindow;
    if (m_coding == Coding::Deflate) {
        window = startsZlibWrapped(m_head) ? MAX_WBITS : rawDeflateWindow;
    }
    m_corrupt = inflateInit2(&m_stream->z, window) != Z_OK;
}

void ContentDecoder::inflateFrom(QByteArrayView bytes, QByteArray& decoded)
{
    z_stream& z = m_stream->z;
    // zlib takes at most 4 GiB at once; a body arrives in far smaller reads.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    bool outputFull = false; // zlib may hold more output without more input then
    while (!m_corrupt && !m_reachedBound && (z.avail_in > 0 || outputFull)) {
        if (m_ended) {
            // A gzip body may hold several members; anything else after
            // the stream's end is not part of it, whatever follows, so the
            // verdict does not depend on where the body's reads fall.
            if (m_coding == Coding::Gzip && z.avail_in == 1 && z.next_in[0] == 0x1f) {
                m_memberHead = QByteArray(1, '\x1f'); // the next read tells whether a member starts
                return;
            }
            if (m_coding != Coding::Gzip || !startsGzipMember(z) || inflateReset(&z) != Z_OK) {
                m_pastStream = true;
                return;
            }
            m_ended = false;
        }
        const qsizetype room = m_maxDecodedBytes - decoded.size();
        if (room <= 0) {
            m_reachedBound = true;
            return;
        }
        const qsizetype step = std::min(room, outputStep);
        const qsizetype before = decoded.size();
        decoded.resize(before + step);
        z.next_out = reinterpret_cast<Bytef*>(decoded.data() + before);
        z.avail_out = static_cast<uInt>(step);
        const int status = inflate(&z, Z_NO_FLUSH);
        outputFull = z.avail_out == 0;
        decoded.resize(before + step - qsizetype(z.avail_out));
        if (status == Z_STREAM_END) {
            m_ended = true;
        } else if (status == Z_BUF_ERROR && z.avail_out > 0) {
            return; // all of the input is taken in; more must come
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            m_corrupt = true;
        }
    }
    if (!m_ended && !m_corrupt && decoded.size() >= m_maxDecodedBytes) {
        m_reachedBound = true;
    }
}

ContentDecoder::Verdict ContentDecoder::verdict() const
{
    if (m_coding == Coding::Unknown && m_sawInput) {
        return Verdict::Unknown;
    }
    if (m_corrupt) {
        return Verdict::Corrupt;
    }
    if (m_coding == Coding::Identity || m_coding == Coding::Unknown || !m_sawInput || m_ended) {
        return Verdict::Whole;
    }
    return Verdict::EndedEarly;
}

} // namespace qv
