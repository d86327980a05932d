/*
 * Digs the real address out of a redirect link by trying query parameter names in turn.
 */
#include "sources/AnswerChecks.h"
#include "sources/SourceAnswer.h"

#include <QUrl>
#include <QUrlQuery>

namespace qv {

QString wrappedAddress(const QString& link, const QStringList& parameters)
{
    const QUrlQuery query{QUrl(link)};
    // The order of `parameters` decides, not the link's own. A value that is no web address, such
    // as a search text in "q", is passed over for the next name.
    for (const QString& key : parameters) {
        const QString value = query.queryItemValue(key, QUrl::FullyDecoded);
        if (isWebAddress(value)) {
            return value;
        }
    }
    return {};
}

const QStringList& usualLinkParameters()
{
    static const QStringList parameters{
        QStringLiteral("uddg"),   QStringLiteral("u"),    QStringLiteral("url"), QStringLiteral("q"),
        QStringLiteral("target"), QStringLiteral("dest"), QStringLiteral("to")};
    return parameters;
}

} // namespace qv
