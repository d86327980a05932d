// UrlHost and UrlPath on an arbitrary address, with the two requests built
// from it. Host and path must be the parts of the address they name, and a
// request must be exactly one request line whose address part is printable
// ASCII that decodes back to the UTF-8 of what it carries.

#include "FuzzInput.h"
#include "web/PageFetcher.h"
#include "web/PageRequest.h"

using namespace qv;

namespace {

bool isPrintableAscii(const QByteArray& bytes)
{
    for (const char byte : bytes) {
        if (byte <= ' ' || byte >= 0x7f) {
            return false;
        }
    }
    return true;
}

// The bytes between `start` and `end`, or a null array when the request does
// not have that form.
QByteArray between(const QByteArray& request, const QByteArray& start, const QByteArray& end)
{
    if (!request.startsWith(start) || !request.endsWith(end) || request.size() < start.size() + end.size()) {
        return {};
    }
    return request.mid(start.size(), request.size() - start.size() - end.size());
}

// The UTF-8 of the text with each surrogate pair as the character it stands
// for and each unpaired surrogate as U+FFFD, as QString::toUtf8 writes it.
void checkCarried(const QByteArray& carried, const QString& text)
{
    FUZZ_CHECK(isPrintableAscii(carried));
    if (!text.contains(u'%')) {
        FUZZ_CHECK(QByteArray::fromPercentEncoding(carried) == text.toUtf8());
    }
}

void checkParts(const QString& address)
{
    const QString host = UrlHost(address);
    const QString path = UrlPath(address);
    FUZZ_CHECK(!host.contains(u'/'));
    const qsizetype slashes = address.indexOf(QStringLiteral("//"));
    if (slashes < 0) {
        FUZZ_CHECK(host.isEmpty() && path.isEmpty());
        return;
    }
    const QString rest = address.mid(slashes + 2);
    FUZZ_CHECK(rest == (path.isNull() ? host : host + u'/' + path));
}

void checkRequests(const QString& address)
{
    const QByteArray direct = directRequest(address);
    FUZZ_CHECK(direct.count("\r\n") == 2);
    const QByteArray directPath = between(direct, "GET /", "\r\n\r\n");
    FUZZ_CHECK(!directPath.isNull());
    checkCarried(directPath, UrlPath(address));

    const QByteArray proxy = proxyRequest(address);
    FUZZ_CHECK(proxy.count("\r\n") == 2);
    const QByteArray proxyAddress = between(proxy, "GET ", " HTTP/1.0\r\n\r\n");
    FUZZ_CHECK(!proxyAddress.isNull());
    checkCarried(proxyAddress, address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& address : {fuzz::pageOf(data, size), fuzz::unitsOf(data, size)}) {
        checkParts(address);
        checkRequests(address);
    }
    return 0;
}
