#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// One e-mail: a plain-text body with one HTML file attached, as
// multipart/mixed with both parts in base64, and the subject encoded when
// it is not plain ASCII.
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

// The message as sendmail reads it, CR LF line ends. The boundary must not
// occur in the base64 text (it holds characters base64 never does).
QByteArray composeMail(const MailMessage& message, const QByteArray& boundary);

} // namespace qv
