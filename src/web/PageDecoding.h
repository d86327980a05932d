#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qv {

// The charset named by a Content-Type header value ("text/html;
// charset=ISO-8859-1" gives "iso-8859-1"), lower case; "" when it names none.
QByteArray charsetOfContentType(QByteArrayView contentType);

// The charset a page declares in a meta tag near its start, either
// <meta charset="..."> or <meta http-equiv="Content-Type" content="...;
// charset=...">, lower case; "" when it declares none.
QByteArray charsetOfMetaTag(QByteArrayView page);

// The bytes read as windows-1252: Latin-1 except for the printable
// characters that encoding puts at 0x80 to 0x9F.
QString windows1252Text(QByteArrayView bytes);

// A page body as text: by the charset of the Content-Type header, else of
// the page's meta tag, else as UTF-8 when the bytes are valid UTF-8, else as
// windows-1252. A UTF-8 byte order mark decides for UTF-8 and is dropped.
// A charset that is unknown counts as none; ISO-8859-1 and US-ASCII are read
// as windows-1252, as browsers read them.
QString decodedPageText(const QByteArray& body, QByteArrayView contentType);

} // namespace qv
