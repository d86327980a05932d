#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The one request of a fetch, without header lines:
// directly "GET /" + path + CR LF CR LF (no version), through a proxy
// "GET " + address + " HTTP/1.0" + CR LF CR LF. Characters that cannot stand
// in a request line (blanks, control characters, anything beyond ASCII) are
// sent percent-encoded (UTF-8), so an address can never add lines of its own.
QByteArray directRequest(const QString& address);
QByteArray proxyRequest(const QString& address);

} // namespace qv
