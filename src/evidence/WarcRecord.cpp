/*
 * Turns a record into the bytes of a WARC file and makes the ids, dates and digests its fields
 * hold. serialized() works out the digest and the length from the block as it writes, so they
 * match the block as it stands at that moment. The digest passes through sha256Label(), whose
 * base32 text is 52 characters and four "=" for a 32-byte hash.
 */
#include "evidence/WarcRecord.h"

#include <QCryptographicHash>
#include <QUuid>

namespace qv {

namespace {

// RFC 4648 base32 with its padding, as WARC digests are usually written.
QByteArray base32(const QByteArray& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out;
    quint64 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // At most 4 bits wait from the byte before, so only the low 12 bits count here; older ones
        // shift out of the unsigned buffer.
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    if (bits > 0) {
        // The last bits are filled up with zeros on the right: the byte 0x66 gives 01100 ("M"),
        // and the 110 left becomes 11000 ("Y"), padded to "MY======".
        out += alphabet[(buffer << (5 - bits)) & 31];
    }
    while (out.size() % 8 != 0) {
        out += '=';
    }
    return out;
}

} // namespace

QByteArray WarcRecord::field(const QByteArray& name) const
{
    for (const auto& [fieldName, value] : fields) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QByteArray WarcRecord::serialized() const
{
    QByteArray out = "WARC/1.1\r\nWARC-Type: " + type + "\r\n";
    for (const auto& [name, value] : fields) {
        out += name + ": " + value + "\r\n";
    }
    out += "WARC-Block-Digest: " + sha256Label(block) + "\r\n";
    out += "Content-Length: " + QByteArray::number(block.size()) + "\r\n\r\n";
    out += block;
    // These closing CRLFs are not part of the block: neither the digest nor Content-Length counts
    // them.
    out += "\r\n\r\n";
    return out;
}

QByteArray newRecordId()
{
    return "<urn:uuid:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '>';
}

QByteArray warcDate(const QDateTime& when)
{
    // The Z is a plain letter in the pattern, so the time must be turned to UTC first for it to be
    // true.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
}

QByteArray sha256Label(const QByteArray& bytes)
{
    return "sha256:" + base32(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

} // namespace qv
