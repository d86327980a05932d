#pragma once

#include <QString>

namespace qv {

// Why the final status of an answer leaves its page unchecked, "" when the
// status gives a page (or says the page is absent). The status text is the
// status line after its version: "302 Found". Informational answers past
// "100 Continue", a redirect the fetch did not follow (it had no usable
// Location), 204, 206 and 304 are no final answer for a plain GET; 407 is
// a proxy's, not the page's; 5xx and 429 ask to come back later.
QString unfinishedStatusReason(int status, const QString& statusText);

// The bytes a Content-Length header value announces, -1 when it is no
// plain decimal number.
qint64 announcedLength(const QByteArray& headerValue);

} // namespace qv
