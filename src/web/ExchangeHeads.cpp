#include "web/ExchangeHeads.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace qv {

QString statusLineOf(const QNetworkReply& reply, int status)
{
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    QString line =
        (http2 ? QStringLiteral("HTTP/2 ") : QStringLiteral("HTTP/1.1 ")) + QString::number(status);
    if (!reason.isEmpty()) {
        line += QLatin1Char(' ') + reason;
    }
    return line;
}

QString literalAddressOf(const QUrl& url, bool throughProxy)
{
    const QHostAddress host(url.host());
    return throughProxy || host.isNull() ? QString() : host.toString();
}

QByteArray requestHeadOf(const QUrl& url, const QNetworkRequest& request, bool throughProxy)
{
    QByteArray target =
        throughProxy ? url.toEncoded(QUrl::RemoveFragment)
                     : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty()) {
        target = "/";
    }
    QByteArray head = "GET " + target + " HTTP/1.1\r\n";
    head += "Host: " + url.host(QUrl::EncodeUnicode).toLatin1();
    if (url.port() != -1) {
        head += ':' + QByteArray::number(url.port());
    }
    head += "\r\n";
    for (const QByteArray& name : request.rawHeaderList()) {
        head += name + ": " + request.rawHeader(name) + "\r\n";
    }
    return head;
}

} // namespace qv
