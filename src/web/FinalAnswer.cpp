#include "web/FinalAnswer.h"

#include <QByteArray>

namespace qv {

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

} // namespace

QString unfinishedStatusReason(int status, const QString& statusText)
{
    const QString said = QStringLiteral("status ") + statusText;
    if (status >= 100 && status < 200) {
        return said + QStringLiteral(", and no final answer");
    }
    if (isRedirect(status)) {
        return said + QStringLiteral(" without a usable Location");
    }
    if (status == 204 || status == 206 || status == 304 || status == 407 || status == 429 || status >= 500) {
        return said;
    }
    return {};
}

qint64 announcedLength(const QByteArray& headerValue)
{
    const QByteArray digits = headerValue.trimmed();
    if (digits.isEmpty() || digits.size() > 18) {
        return -1;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return -1;
        }
    }
    return digits.toLongLong();
}

} // namespace qv
