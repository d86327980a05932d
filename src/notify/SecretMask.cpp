/*
 * Cuts a secret down to its scheme for display. Text that does not start with a scheme and "://"
 * becomes "****" as a whole, so nothing of it shows.
 */
#include "notify/SecretMask.h"

#include <QRegularExpression>

namespace qv {

QString maskSecret(const QString& secret)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]{0,30})://"));
    const QRegularExpressionMatch match = scheme.match(secret.trimmed());
    const QString hidden = QStringLiteral("****");
    return match.hasMatch() ? match.captured(0) + hidden : hidden;
}

QStringList maskSecrets(const QStringList& secrets)
{
    QStringList masked;
    for (const QString& secret : secrets) {
        masked << maskSecret(secret);
    }
    return masked;
}

} // namespace qv
