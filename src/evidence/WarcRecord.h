#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

namespace qv {

// One WARC/1.1 record: its type, its named fields in order and its block.
// WARC-Type, Content-Length and the block digest are added when it is
// written out.
struct WarcRecord
{
    QByteArray type; // "warcinfo", "request", "response", "metadata"
    QList<std::pair<QByteArray, QByteArray>> fields;
    QByteArray block;

    void add(const QByteArray& name, const QByteArray& value) { fields.append({name, value}); }
    // The value of the first field of that name (letter case ignored), "" when none.
    QByteArray field(const QByteArray& name) const;
    // The record as it stands in a WARC file, with its closing blank lines.
    QByteArray serialized() const;
};

// "<urn:uuid:...>", new each time.
QByteArray newRecordId();
// "2027-01-01T22:46:19.123Z".
QByteArray warcDate(const QDateTime& when);
// "sha256:" and the base32 of the SHA-256 of the bytes.
QByteArray sha256Label(const QByteArray& bytes);

} // namespace qv
