/*
 * Reads a gzipped WARC file strictly, one record to each gzip member, and checks the digests such
 * records carry. readWarcFile() inflates a member, has its content parsed as exactly one record,
 * and moves on by the compressed size used. The first fault stops the reading, sets the error and
 * leaves the records before it in the result.
 */
#include "evidence/WarcReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <zlib.h>

namespace qv::test {

namespace {

// Inflates one gzip member starting at `offset`; sets `used` to its size.
bool inflateMember(const QByteArray& file, qint64 offset, QByteArray& out, qint64& used)
{
    z_stream stream{};
    if (inflateInit2(&stream, 31) != Z_OK) {
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.constData() + offset));
    stream.avail_in = static_cast<uInt>(file.size() - offset);
    int status = Z_OK;
    // inflate() stops at the end of the member even when more follow, so total_in gives that
    // member's size. If the input runs out early, it returns an error status, which ends the loop
    // and makes the result false.
    while (status == Z_OK) {
        char buffer[16384];
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    used = qint64(stream.total_in);
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// Parses exactly one record from the member's content.
QString parseRecord(const QByteArray& content, ReadRecord& record)
{
    const qsizetype headEnd = content.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return QStringLiteral("a record without the blank line after its header");
    }
    // The first CRLF of the blank line is kept, so the last header line ends like the others and
    // can go through the same check.
    QList<QByteArray> lines = content.left(headEnd + 2).split('\n');
    lines.removeLast(); // after the last line's LF
    record.version = lines.first().trimmed();
    if (record.version != "WARC/1.1" && record.version != "WARC/1.0") {
        return QStringLiteral("a record that does not begin with WARC/1.x");
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i);
        if (!line.endsWith('\r')) {
            return QStringLiteral("a header line without CRLF");
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return QStringLiteral("a header line without a name");
        }
        // Split at the first colon only, so a value such as <urn:uuid:...> keeps its own colons.
        record.fields.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    bool ok = false;
    const qint64 length = record.field("Content-Length").toLongLong(&ok);
    if (!ok || record.field("WARC-Record-ID").isEmpty() || record.field("WARC-Date").isEmpty() ||
        record.type().isEmpty()) {
        return QStringLiteral("a record without Content-Length, WARC-Record-ID, WARC-Date or WARC-Type");
    }
    const qsizetype blockStart = headEnd + 4;
    // The size must match exactly: with headEnd at 100 and a length of 50, the block starts at 104
    // and the member must be 158 bytes long.
    if (content.size() != blockStart + length + 4 || content.right(4) != "\r\n\r\n") {
        return QStringLiteral("a member that holds other than one record of its Content-Length");
    }
    record.block = content.mid(blockStart, length);
    return {};
}

// Collects 5 bits per character and gives out a byte once 8 are there. "MY" is 12 and 24, together
// 408 in 10 bits; dropping the lowest 2 gives 102, the letter f. Leftover bits are ignored, and an
// unknown character, lower case included, gives an empty result.
QByteArray base32Decoded(const QByteArray& text)
{
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        const qsizetype value = alphabet.indexOf(c);
        if (value < 0) {
            return {};
        }
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            out += char((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    return out;
}

} // namespace

// The first match wins, and a missing field looks the same as an empty one.
QByteArray ReadRecord::field(const QByteArray& name) const
{
    for (const auto& [key, value] : fields) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Keeps the CRLF of the last header, so a search for a full line finds that one too.
QByteArray ReadRecord::httpHead() const
{
    const qsizetype end = block.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : block.left(end + 2);
}

QByteArray ReadRecord::httpPayload() const
{
    const qsizetype end = block.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : block.mid(end + 4);
}

// An empty file gives no records and no error. wholeBytes ends just after the last good record.
WarcReadout readWarcFile(const QString& path)
{
    WarcReadout readout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        readout.error = QStringLiteral("cannot open ") + path;
        return readout;
    }
    const QByteArray bytes = file.readAll();
    qint64 offset = 0;
    while (offset < bytes.size()) {
        QByteArray content;
        qint64 used = 0;
        if (!inflateMember(bytes, offset, content, used)) {
            readout.error = QStringLiteral("a gzip member at %1 that does not end").arg(offset);
            return readout;
        }
        ReadRecord record;
        record.memberOffset = offset;
        const QString problem = parseRecord(content, record);
        if (!problem.isEmpty()) {
            readout.error = problem + QStringLiteral(" at %1").arg(offset);
            return readout;
        }
        readout.records << record;
        offset += used;
        readout.wholeBytes = offset;
    }
    return readout;
}

bool digestMatches(const QByteArray& label, const QByteArray& bytes)
{
    if (!label.startsWith("sha256:")) {
        return false;
    }
    return base32Decoded(label.mid(7)) == QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace qv::test
