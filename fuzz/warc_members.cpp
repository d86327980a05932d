// The reading of evidence files on arbitrary bytes: the gzip members, the
// end of the last whole append (from the tail and from the start) and the
// record heads an export reads. The first byte chooses the input's form:
// even, the rest is the file as it lies on disk; odd, the rest is texts
// split at each 0xFF byte, each put in a gzip member of its own, and the
// second byte says how many bytes of the last member are cut off, so that
// the records themselves are what the fuzzer changes. Whatever the bytes,
// the members read are whole and side by side, they inflate to what the
// reader visited, the ends lie within the file, and where the file reads
// whole from its start, its tail gives the same end. The tail is read from
// the places where a gzip member may begin, so that holds where members
// begin only where the read from the start found them: a member whose
// stored bytes hold a whole run of records of their own can mislead it.

#include "FuzzInput.h"
#include "evidence/GzipMembers.h"
#include "evidence/WarcHead.h"
#include "evidence/WholeAppends.h"

#include <QBuffer>

using namespace qv;

namespace {

QByteArray fileOf(const QByteArray& input)
{
    if (input.isEmpty() || (input.at(0) & 1) == 0) {
        return input.mid(1);
    }
    const int cut = input.size() > 1 ? quint8(input.at(1)) : 0;
    QByteArray file;
    for (const QByteArray& text : input.mid(2).split('\xff')) {
        file += gzipMember(text);
    }
    file.chop(std::min<qsizetype>(cut, file.size()));
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray file = fileOf(fuzz::bytesOf(data, size));
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);

    QByteArray visited;
    QList<qint64> memberStarts;
    qint64 nextOffset = 0;
    bool allRecords = true;
    const MembersRead read =
        readGzipMembers(device, [&](qint64 offset, qint64 length, const QByteArray& content) {
            FUZZ_CHECK(offset == nextOffset && length > 0);
            nextOffset = offset + length;
            memberStarts << offset;
            visited += content;
            allRecords = allRecords && isWarcRecord(content);
            const QByteArray type = warcHeadField(content, "WARC-Type");
            FUZZ_CHECK(!type.contains("\r\n"));
            const HttpMessage response = responseOf(content);
            FUZZ_CHECK(response.head.size() + response.body.size() <= content.size());
            return true;
        });
    FUZZ_CHECK(read.wholeLength == nextOffset && read.wholeLength <= file.size());
    FUZZ_CHECK((read.end == MembersEnd::AtEnd) == (read.wholeLength == file.size()));
    QByteArray inflated;
    FUZZ_CHECK(gunzipMembers(file.left(read.wholeLength), inflated));
    FUZZ_CHECK(inflated == visited);

    const qint64 fromStart = wholeAppendsLengthFromStart(device);
    const qint64 fromTail = wholeAppendsLength(device, 64);
    FUZZ_CHECK(fromStart >= 0 && fromStart <= read.wholeLength);
    FUZZ_CHECK(fromTail >= 0 && fromTail <= file.size());
    const bool readsWhole = read.end == MembersEnd::AtEnd || read.end == MembersEnd::CutShort;
    bool startsOnlyAtMembers = true;
    static const QByteArray gzipStart("\x1f\x8b\x08", 3);
    for (qsizetype at = file.indexOf(gzipStart); at >= 0 && startsOnlyAtMembers;
         at = file.indexOf(gzipStart, at + 1)) {
        startsOnlyAtMembers = memberStarts.contains(at) || at == read.wholeLength; // or the member cut short
    }
    if (readsWhole && allRecords && startsOnlyAtMembers) {
        FUZZ_CHECK(fromTail == fromStart);
    }
    return 0;
}
