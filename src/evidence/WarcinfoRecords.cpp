/*
 * Finds the warcinfo records that kept copies refer to. The evidence file is gone through twice:
 * the first pass inflates members to match their ids and notes only their places, the second
 * copies those ranges out still compressed. An id whose member is not found or cannot be read in
 * full is absent from the result.
 */
#include "evidence/WarcinfoRecords.h"

#include "evidence/GzipMembers.h"
#include "evidence/WarcHead.h"

#include <QFile>

namespace qv {

namespace {

struct MemberPlace
{
    qint64 offset = 0;
    qint64 length = 0;
};

} // namespace

QByteArray warcinfoIdOf(const QByteArray& keptRecords)
{
    QByteArray content;
    // The inflated records lie one after another, and the field is taken from the first one's head
    // only.
    return gunzipMembers(keptRecords, content) ? warcHeadField(content, "WARC-Warcinfo-ID") : QByteArray();
}

QHash<QByteArray, QByteArray> warcinfoMembers(const QString& path, const QSet<QByteArray>& ids, qint64 before)
{
    QHash<QByteArray, MemberPlace> found;
    readGzipMembers(path, [&](qint64 offset, qint64 length, const QByteArray& content) {
        if (warcHeadField(content, "WARC-Type") == "warcinfo") {
            const QByteArray id = warcHeadField(content, "WARC-Record-ID");
            if (ids.contains(id)) {
                found.insert(id, MemberPlace{offset, length});
            }
        }
        // Reading goes on while the member just visited begins before `before` and an id is still
        // missing; with no ids asked for, it stops after the first member.
        return offset < before && found.size() < ids.size();
    });
    QHash<QByteArray, QByteArray> members;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return members;
    }
    for (auto at = found.cbegin(); at != found.cend(); ++at) {
        if (file.seek(at->offset)) {
            const QByteArray bytes = file.read(at->length);
            if (bytes.size() == at->length) {
                members.insert(at.key(), bytes);
            }
        }
    }
    return members;
}

} // namespace qv
