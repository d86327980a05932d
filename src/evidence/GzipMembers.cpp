/*
 * Packs bytes into a gzip member and reads files made of many members, telling where each one
 * begins and ends. That lets a record be found again by its offset and length and unpacked alone.
 * Both readers drive the same inflater: they feed it input, and when a member ends they take its
 * content and feed the rest as the next member. The file reader works in chunks and tells how far
 * the data was whole, while the in-memory one accepts only whole members.
 */
#include "evidence/GzipMembers.h"

#include <QFile>
#include <algorithm>
#include <utility>
#include <zlib.h>

namespace qv {

namespace {

constexpr int gzipWindow = 15 + 16; // the largest window, with a gzip header and trailer
constexpr qsizetype chunkBytes = 256 * 1024;

// One inflate stream over gzip members, one member after another.
class MemberInflater
{
public:
    MemberInflater() { m_ok = inflateInit2(&m_stream, gzipWindow) == Z_OK; }
    // Also runs after a failed inflateInit2(); inflateEnd() then just returns an error for the
    // stream without a state.
    ~MemberInflater() { inflateEnd(&m_stream); }
    // The zlib state belongs to one stream struct, and a copy would end it twice.
    MemberInflater(const MemberInflater&) = delete;
    MemberInflater& operator=(const MemberInflater&) = delete;

    bool ok() const { return m_ok; }

    // Feeds bytes; returns how many were used and sets `ended` once the
    // member ends there (its output in content()). False on broken data.
    bool feed(const char* data, qsizetype size, qsizetype& used, bool& ended)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        ended = false;
        while (m_stream.avail_in > 0 && !ended) {
            char out[64 * 1024];
            m_stream.next_out = reinterpret_cast<Bytef*>(out);
            m_stream.avail_out = sizeof out;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            m_content.append(out, qsizetype(sizeof out - m_stream.avail_out));
            if (status == Z_STREAM_END) {
                // Z_BUF_ERROR with no input left only means that zlib wants more, which the next
                // feed() brings. Any other status is broken data.
                ended = true;
            } else if (status != Z_OK && !(status == Z_BUF_ERROR && m_stream.avail_in == 0)) {
                return false;
            }
        }
        // Input past the member's end is left unused: of 100 bytes with the member ending after
        // 60, `used` is 60, and the caller feeds the other 40 again as the next member.
        used = size - qsizetype(m_stream.avail_in);
        return true;
    }

    // Has to be called after each ended member: the reset makes the stream expect a new gzip
    // header, and the content starts empty again.
    QByteArray takeContent()
    {
        inflateReset(&m_stream);
        return std::exchange(m_content, QByteArray());
    }

private:
    z_stream m_stream{};
    QByteArray m_content;
    bool m_ok = false;
};

} // namespace

QByteArray gzipMember(const QByteArray& bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // Room for the worst case, so one deflate() call with Z_FINISH can finish the member; a status
    // other than Z_STREAM_END gives an empty array.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// Offsets count from where the device stands at the call. A member may span several chunks, and
// its whole content is held in memory until it is handed to `visit`.
MembersRead readGzipMembers(QIODevice& device, const MemberVisitor& visit)
{
    MemberInflater inflater;
    if (!inflater.ok()) {
        return {-1, MembersEnd::Broken};
    }
    qint64 wholeEnd = 0; // where the last whole member ended
    qint64 position = 0; // how far the input has been fed
    for (;;) {
        // A read allocates what it is asked for: ask no more than is left.
        const qint64 left = device.isSequential() ? chunkBytes : device.size() - device.pos();
        const QByteArray chunk = device.read(std::min<qint64>(chunkBytes, left));
        if (chunk.isEmpty()) {
            break;
        }
        qsizetype at = 0;
        while (at < chunk.size()) {
            qsizetype used = 0;
            bool ended = false;
            if (!inflater.feed(chunk.constData() + at, chunk.size() - at, used, ended)) {
                return {wholeEnd, MembersEnd::Broken};
            }
            at += used;
            if (ended) {
                const qint64 end = position + at;
                const QByteArray content = inflater.takeContent();
                // For members of 100 and 50 bytes the visitor gets offset 0 with length 100, then
                // 100 with 50. When it returns false, the end given back includes the member it
                // has just seen.
                if (!visit(wholeEnd, end - wholeEnd, content)) {
                    return {end, MembersEnd::Stopped};
                }
                wholeEnd = end;
            }
        }
        position += chunk.size();
    }
    // Input left over after the last whole member means a cut one: with 180 bytes read and whole
    // members up to 150, the result is 150 and CutShort.
    return {wholeEnd, position > wholeEnd ? MembersEnd::CutShort : MembersEnd::AtEnd};
}

MembersRead readGzipMembers(const QString& path, const MemberVisitor& visit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file reads like an empty one, with 0; one that exists but cannot be opened
        // gives -1. Both say AtEnd, so the caller has to look at the number too.
        return {file.exists() ? -1 : 0, MembersEnd::AtEnd};
    }
    return readGzipMembers(file, visit);
}

bool gunzipMembers(const QByteArray& bytes, QByteArray& content)
{
    MemberInflater inflater;
    qsizetype at = 0;
    content.clear();
    while (inflater.ok() && at < bytes.size()) {
        qsizetype used = 0;
        bool ended = false;
        // All that is left is fed at once, so a member that does not end here is cut short. The
        // content unpacked so far is dropped, and the caller never gets a part.
        if (!inflater.feed(bytes.constData() + at, bytes.size() - at, used, ended) || !ended) {
            content.clear();
            return false;
        }
        at += used;
        content += inflater.takeContent();
    }
    return inflater.ok() && at == bytes.size();
}

} // namespace qv
