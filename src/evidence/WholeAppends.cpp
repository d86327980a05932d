#include "evidence/WholeAppends.h"

#include "evidence/GzipMembers.h"
#include "evidence/WarcHead.h"

#include <QBuffer>
#include <QList>
#include <QSet>
#include <optional>

namespace qv {

namespace {

// Past this the tail is no longer read into memory: the file is read from its start.
constexpr qint64 windowGrowth = 4;
constexpr qint64 largestWindowTimes = 16;

bool isMetadata(const QByteArray& content)
{
    return warcHeadField(content, "WARC-Type") == "metadata";
}

// The end of the last metadata record's member among the members read from
// the device, and how the read ended; `starts` where each member began,
// `lastNonRecord` the index of the last that held no WARC record (-1: none).
struct AppendsRead
{
    qint64 lastMetadataEnd = 0;
    MembersRead read;
    qsizetype lastNonRecord = -1;
    QList<qint64> starts;
};

AppendsRead readAppends(QIODevice& device)
{
    AppendsRead appends;
    appends.read = readGzipMembers(device, [&](qint64 offset, qint64 length, const QByteArray& content) {
        if (!isWarcRecord(content)) {
            appends.lastNonRecord = appends.starts.size();
        }
        appends.starts << offset;
        if (isMetadata(content)) {
            appends.lastMetadataEnd = offset + length;
        }
        return true;
    });
    return appends;
}

// Where the last whole append ends when the tail's members from `at` on
// tell. A read adds to `untold` the members it read from which a read
// cannot tell either, so that a tail of many small members is not read
// again from each.
std::optional<qint64> appendsEndFrom(const QByteArray& tail, qsizetype at, QSet<qint64>& untold)
{
    QByteArray from = QByteArray::fromRawData(tail.constData() + at, tail.size() - at);
    QBuffer buffer(&from);
    buffer.open(QIODevice::ReadOnly);
    const AppendsRead appends = readAppends(buffer);
    const bool readToEnd = appends.read.end == MembersEnd::AtEnd || appends.read.end == MembersEnd::CutShort;
    // The reads from the later members end as this one does; those from
    // the members up to the last that is no record hold it too.
    const qsizetype untoldUpTo =
        !readToEnd || appends.lastMetadataEnd == 0 ? appends.starts.size() : appends.lastNonRecord + 1;
    for (qsizetype i = 0; i < untoldUpTo; ++i) {
        untold.insert(at + appends.starts.at(i));
    }
    const bool tells = readToEnd && appends.lastMetadataEnd > 0 && appends.lastNonRecord < 0;
    return tells ? std::optional<qint64>(at + appends.lastMetadataEnd) : std::nullopt;
}

// The same for the first place in the tail where a gzip member may begin and the members from there tell.
std::optional<qint64> appendsEndInTail(const QByteArray& tail)
{
    static const QByteArray gzipStart("\x1f\x8b\x08", 3);
    QSet<qint64> untold;
    for (qsizetype at = tail.indexOf(gzipStart); at >= 0; at = tail.indexOf(gzipStart, at + 1)) {
        if (untold.contains(at)) {
            continue;
        }
        if (const std::optional<qint64> end = appendsEndFrom(tail, at, untold)) {
            return end;
        }
    }
    return std::nullopt;
}

} // namespace

qint64 wholeAppendsLengthFromStart(QIODevice& file)
{
    if (!file.seek(0)) {
        return -1;
    }
    const AppendsRead appends = readAppends(file);
    return appends.read.wholeLength < 0 ? -1 : appends.lastMetadataEnd;
}

qint64 wholeAppendsLength(QIODevice& file, qint64 firstWindow)
{
    const qint64 size = file.size();
    for (qint64 window = firstWindow; window <= firstWindow * largestWindowTimes && window < size;
         window *= windowGrowth) {
        const qint64 start = size - window;
        if (!file.seek(start)) {
            return -1;
        }
        const QByteArray tail = file.read(window);
        if (tail.size() != window) {
            return -1;
        }
        if (const std::optional<qint64> end = appendsEndInTail(tail)) {
            return start + *end;
        }
    }
    return wholeAppendsLengthFromStart(file);
}

} // namespace qv
