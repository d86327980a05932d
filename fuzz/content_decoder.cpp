// The content decoder on arbitrary bodies: the first byte picks the coding
// and the bound, the second where the body is split, the rest is the body
// as it came. Fed whole or in two pieces, the body must decode to the same
// bytes and verdict (the fetch feeds it as it arrives), never past the
// bound; an identity body decodes to itself, one in a coding not read to
// nothing.

#include "FuzzInput.h"
#include "web/ContentDecoder.h"

#include <algorithm>

using namespace qv;

namespace {

struct Decoded
{
    QByteArray bytes;
    ContentDecoder::Verdict verdict;
    bool reachedBound;
};

Decoded decodedInPieces(QByteArrayView coding, qsizetype bound, QByteArrayView body, qsizetype split)
{
    ContentDecoder decoder(coding, bound);
    Decoded out;
    decoder.feed(body.first(split), out.bytes);
    decoder.feed(body.sliced(split), out.bytes);
    out.verdict = decoder.verdict();
    out.reachedBound = decoder.reachedBound();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    static const QByteArray codings[] = {"gzip", "deflate", "identity", "br"};
    const QByteArray coding = codings[data[0] % 4];
    const qsizetype bound = data[0] & 0x80 ? 64 : qsizetype(1) << 20;
    const QByteArray body = fuzz::bytesOf(data + 2, size - 2);
    const qsizetype split = body.isEmpty() ? 0 : data[1] % (body.size() + 1);

    const Decoded whole = decodedInPieces(coding, bound, body, body.size());
    const Decoded pieces = decodedInPieces(coding, bound, body, split);
    FUZZ_CHECK(whole.bytes.size() <= bound);
    FUZZ_CHECK(pieces.bytes.size() <= bound);
    if (!whole.reachedBound && !pieces.reachedBound) {
        FUZZ_CHECK(whole.bytes == pieces.bytes);
        FUZZ_CHECK(whole.verdict == pieces.verdict);
    } else {
        // What came before the bound is the same either way.
        const qsizetype common = std::min(whole.bytes.size(), pieces.bytes.size());
        FUZZ_CHECK(whole.bytes.first(common) == pieces.bytes.first(common));
    }
    if (coding == "identity") {
        FUZZ_CHECK(whole.bytes == body.first(std::min(bound, body.size())));
        FUZZ_CHECK(whole.verdict == ContentDecoder::Verdict::Whole);
    }
    if (coding == "br") {
        FUZZ_CHECK(whole.bytes.isEmpty());
        FUZZ_CHECK(whole.verdict ==
                   (body.isEmpty() ? ContentDecoder::Verdict::Whole : ContentDecoder::Verdict::Unknown));
    }
    return 0;
}
