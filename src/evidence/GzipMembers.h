#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace qv {

// The bytes as one gzip member of their own, so that a reader can start at
// any member.
QByteArray gzipMember(const QByteArray& bytes);

// Visits each whole gzip member of the stream with its offset, its length
// and what it holds; stops at the first one that is cut short or broken,
// or when the visitor returns false. Returns the length of the whole
// members read, -1 when the file cannot be read.
qint64
readGzipMembers(const QString& path,
                const std::function<bool(qint64 offset, qint64 length, const QByteArray& content)>& visit);

// Inflates bytes that hold whole gzip members; "" and false when they do not.
bool gunzipMembers(const QByteArray& bytes, QByteArray& content);

} // namespace qv
