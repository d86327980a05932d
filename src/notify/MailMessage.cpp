/*
 * Builds the raw bytes of an e-mail with a text part and, if named, an HTML attachment.
 * composeMail writes the headers, then each part between boundary lines, with both bodies in
 * base64 so that any UTF-8 text passes as short ASCII lines. The small helpers each make one
 * header value or body fit for its place. Nothing is sent here, and the addresses are expected to
 * have passed isPlainMailAddress beforehand.
 */
#include "notify/MailMessage.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace qv {

namespace {

// MIME allows no longer line of base64.
constexpr int Base64LineLength = 76;

// 60 bytes encode to 80 characters, which gives one line of 76 and one of 4. The last line gets
// its CR LF too, so a boundary can follow directly; empty data gives no line at all.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < encoded.size(); i += Base64LineLength) {
        lines += encoded.mid(i, Base64LineLength) + "\r\n";
    }
    return lines;
}

bool isPrintableAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

// RFC 2047: an encoded word when the text is not printable ASCII, which also
// keeps a CR or LF out of the header.
QByteArray headerText(const QString& text)
{
    if (isPrintableAscii(text)) {
        return text.toLatin1();
    }
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The sign is chosen apart from the digits, so these are worked out on a positive number: 19800
// seconds give 330 minutes and "+0530", -12600 give 210 minutes and "-0330".
QByteArray zoneOffset(int secondsEastOfUtc)
{
    const int minutes = qAbs(secondsEastOfUtc) / 60;
    return QStringLiteral("%1%2%3")
        .arg(secondsEastOfUtc < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// Characters outside the list are dropped, not replaced: "my report (1).html" becomes
// "myreport1.html". That keeps quotes and line breaks out of the quoted header value, and a name
// with nothing left becomes "report.html".
QByteArray quotedFileName(const QString& name)
{
    QString safe = name;
    safe.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
    return '"' + (safe.isEmpty() ? QByteArray("report.html") : safe.toLatin1()) + '"';
}

} // namespace

bool isPlainMailAddress(const QString& address)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9.-]+$)"));
    // The pattern itself allows "-" in first place, hence the separate test. It asks for no dot
    // after the "@", so "user@localhost" passes.
    return !address.startsWith(QLatin1Char('-')) && plain.match(address).hasMatch();
}

QByteArray mailDate(const QDateTime& time)
{
    // Always English, and the zone as a numeric offset: RFC 5322 has no
    // names for zones but a few of North America's and UT/GMT.
    return QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
           zoneOffset(time.offsetFromUtc());
}

QByteArray composeMail(const MailMessage& message, const QByteArray& boundary)
{
    QByteArray mail;
    if (!message.from.isEmpty()) {
        mail += "From: " + headerText(message.from) + "\r\n";
    }
    mail += "To: " + headerText(message.to) + "\r\n";
    mail += "Subject: " + headerText(message.subject) + "\r\n";
    mail += "Date: " + mailDate(QDateTime::currentDateTime()) + "\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    // The empty line ends the headers; whatever follows it is body.
    mail += "\r\n";
    mail += "--" + boundary + "\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    mail += "Content-Transfer-Encoding: base64\r\n\r\n";
    mail += base64Lines(message.text.toUtf8());
    // The name decides, not the content: a named report with empty html still yields an
    // attachment, an empty one.
    if (!message.attachmentName.isEmpty()) {
        // The report is written in UTF-8.
        mail += "--" + boundary + "\r\n";
        mail += "Content-Type: text/html; charset=UTF-8\r\n";
        mail +=
            "Content-Disposition: attachment; filename=" + quotedFileName(message.attachmentName) + "\r\n";
        mail += "Content-Transfer-Encoding: base64\r\n\r\n";
        mail += base64Lines(message.html);
    }
    // The trailing "--" marks the end of the last part.
    mail += "--" + boundary + "--\r\n";
    return mail;
}

} // namespace qv
