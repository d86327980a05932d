#include "web/PageRequest.h"

#include "web/PageFetcher.h"

namespace qv {

namespace {

bool standsInRequestLine(char16_t c)
{
    return c > u' ' && c < 0x7f;
}

QByteArray requestLineBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (standsInRequestLine(c)) {
            bytes += static_cast<char>(c);
            continue;
        }
        // A surrogate pair is encoded as the one character it stands for; an
        // unpaired surrogate alone, so that it takes nothing after it along.
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        bytes += text.mid(i, length).toUtf8().toPercentEncoding();
        i += length - 1;
    }
    return bytes;
}

} // namespace

QByteArray directRequest(const QString& address)
{
    return "GET /" + requestLineBytes(UrlPath(address)) + "\r\n\r\n";
}

QByteArray proxyRequest(const QString& address)
{
    return "GET " + requestLineBytes(address) + " HTTP/1.0\r\n\r\n";
}

} // namespace qv
