#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace qv::test {

// One record of a WARC file as the standard lays it out.
struct ReadRecord
{
    qint64 memberOffset = 0; // where its gzip member begins in the file
    QByteArray version;      // "WARC/1.1"
    QList<std::pair<QByteArray, QByteArray>> fields;
    QByteArray block;

    QByteArray field(const QByteArray& name) const;
    QByteArray type() const { return field("WARC-Type"); }
    // The block of an application/http record split into its head and payload.
    QByteArray httpHead() const;
    QByteArray httpPayload() const;
};

// A reader of gzipped WARC files written from ISO 28500 alone, sharing no
// code with the writer. Every record must be a gzip member of its own.
struct WarcReadout
{
    QList<ReadRecord> records;
    QString error;         // "" when the whole file read
    qint64 wholeBytes = 0; // the bytes of the members read
};

WarcReadout readWarcFile(const QString& path);

// Whether the "sha256:<base32>" label names the SHA-256 of the bytes.
bool digestMatches(const QByteArray& label, const QByteArray& bytes);

} // namespace qv::test
