#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace qv {

// The heads of an exchange through Qt's HTTP client, rebuilt from what Qt
// tells: it writes the request itself and hands out the status parsed.

// "HTTP/1.1 200 OK" ("HTTP/2 200" over HTTP/2): the status and reason Qt read.
QString statusLineOf(const QNetworkReply& reply, int status);

// The server's address when the address names it by number and no proxy
// stands between; Qt does not tell which address it connected to otherwise.
QString literalAddressOf(const QUrl& url, bool throughProxy);

// The request for the address as HTTP/1.1 would carry it: what the fetch
// set, and the Host that Qt adds.
QByteArray requestHeadOf(const QUrl& url, const QNetworkRequest& request, bool throughProxy);

} // namespace qv
