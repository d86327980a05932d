#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace qv {

// The bytes as one gzip member of their own, so that a reader can start at
// any member.
QByteArray gzipMember(const QByteArray& bytes);

// How a read of gzip members ended.
enum class MembersEnd
{
    AtEnd,    // the last member ended where the bytes do
    CutShort, // the bytes end inside a member that was whole so far
    Broken,   // bytes that are no gzip member follow the whole ones
    Stopped,  // the visitor asked to stop
};

struct MembersRead
{
    qint64 wholeLength = 0; // the length of the whole members read; -1 when the bytes cannot be read
    MembersEnd end = MembersEnd::AtEnd;
};

using MemberVisitor = std::function<bool(qint64 offset, qint64 length, const QByteArray& content)>;

// Visits each whole gzip member of the device, from where it stands, with
// its offset from there, its length and what it holds; stops at the first
// one that is cut short or broken, or when the visitor returns false.
MembersRead readGzipMembers(QIODevice& device, const MemberVisitor& visit);
// The same over a file; a file that does not exist holds no members.
MembersRead readGzipMembers(const QString& path, const MemberVisitor& visit);

// Inflates bytes that hold whole gzip members; "" and false when they do not.
bool gunzipMembers(const QByteArray& bytes, QByteArray& content);

} // namespace qv
