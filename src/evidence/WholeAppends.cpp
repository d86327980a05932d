#include "evidence/WholeAppends.h"

#include "evidence/GzipMembers.h"
#include "evidence/WarcHead.h"

#include <QBuffer>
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
// the device, and how the read ended; `allRecords` whether each member read held a WARC record.
struct AppendsRead
{
    qint64 lastMetadataEnd = 0;
    MembersRead read;
    bool allRecords = true;
};

AppendsRead readAppends(QIODevice& device)
{
    AppendsRead appends;
    appends.read = readGzipMembers(device, [&](qint64 offset, qint64 length, const QByteArray& content) {
        appends.allRecords = appends.allRecords && isWarcRecord(content);
        if (isMetadata(content)) {
            appends.lastMetadataEnd = offset + length;
        }
        return true;
    });
    return appends;
}

// Where the last whole append ends when the tail's members from `at` on tell.
std::optional<qint64> appendsEndFrom(const QByteArray& tail, qsizetype at)
{
    QByteArray from = QByteArray::fromRawData(tail.constData() + at, tail.size() - at);
    QBuffer buffer(&from);
    buffer.open(QIODevice::ReadOnly);
    const AppendsRead appends = readAppends(buffer);
    const bool readToEnd = appends.read.end == MembersEnd::AtEnd || appends.read.end == MembersEnd::CutShort;
    if (!readToEnd || !appends.allRecords || appends.lastMetadataEnd == 0) {
        return std::nullopt;
    }
    return at + appends.lastMetadataEnd;
}

// The same for the first place in the tail where a gzip member may begin and the members from there tell.
std::optional<qint64> appendsEndInTail(const QByteArray& tail)
{
    static const QByteArray gzipStart("\x1f\x8b\x08", 3);
    for (qsizetype at = tail.indexOf(gzipStart); at >= 0; at = tail.indexOf(gzipStart, at + 1)) {
        if (const std::optional<qint64> end = appendsEndFrom(tail, at)) {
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
