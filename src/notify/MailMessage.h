#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qv {

// One e-mail: a plain-text body with one HTML file (UTF-8) attached, as
// multipart/mixed with both parts in base64, and the subject encoded when
// it is not plain ASCII. Without an attachment name nothing is attached.
struct MailMessage
{
    QString from; // "" leaves the From line out, to sendmail
    QString to;
    QString subject;
    QString text;
    QByteArray html;
    QString attachmentName;
};

// A plain address that may stand in a header and on sendmail's command line:
// ASCII, an "@", no blanks, control characters, quotes, brackets or
// separators, and not a leading "-" that would read as an option.
bool isPlainMailAddress(const QString& address);

// The time as RFC 5322 writes it: "Fri, 01 Jan 2027 10:00:00 +0100".
QByteArray mailDate(const QDateTime& time);

// The message as sendmail reads it, CR LF line ends. The boundary must not
// occur in the base64 text (it holds characters base64 never does).
QByteArray composeMail(const MailMessage& message, const QByteArray& boundary);

} // namespace qv
