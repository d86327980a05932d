/*
 * Hides secret addresses, either by reducing an address to its scheme or by blotting out its parts
 * wherever they occur in another text. Both ways work on the trimmed address and put the same four
 * stars whatever the length of what they hide.
 */
#include "notify/SecretMask.h"

#include <QRegularExpression>
#include <algorithm>

namespace qv {

QString maskSecret(const QString& secret)
{
    // The match includes "://", so the stars follow it directly. An address without a scheme at
    // its start becomes "****" alone.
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

QString maskSecretsIn(const QString& text, const QStringList& secrets)
{
    static const QRegularExpression separators(QStringLiteral("[/:@?&=#,;+\\s]"));
    constexpr int ShortestPiece = 3;
    QStringList pieces;
    for (const QString& secret : secrets) {
        const QString trimmed = secret.trimmed();
        pieces << trimmed;
        const qsizetype schemeEnd = trimmed.indexOf(QStringLiteral("://"));
        const QString rest = schemeEnd >= 0 ? trimmed.mid(schemeEnd + 3) : trimmed;
        pieces << rest;
        for (const QString& piece : rest.split(separators, Qt::SkipEmptyParts)) {
            if (piece.size() >= ShortestPiece) {
                pieces << piece;
            }
        }
    }
    // The longest first, so that no shorter piece breaks up a longer one.
    std::sort(pieces.begin(), pieces.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString masked = text;
    for (const QString& piece : pieces) {
        // A blank secret yields empty pieces, and replacing an empty string would put stars
        // between all the characters.
        if (!piece.isEmpty()) {
            masked.replace(piece, QStringLiteral("****"));
        }
    }
    return masked;
}

} // namespace qv
