/*
 * Reads a JSON answer into links in stages, any of which can end the read with a status of its
 * own: the general check, a look for a web page, the parse and the search for the "results" list.
 * Only then are the addresses collected, in the order of the list.
 */
#include "sources/AnswerChecks.h"
#include "sources/SearchSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

SourceAnswer readSearxngJson(const QString& body, const SearchSource& source, int httpStatus)
{
    if (auto unreadable = unreadableAnswer(body, source.name, httpStatus)) {
        return *unreadable;
    }
    // No JSON text begins with "<", so a page is recognised before the parse would report it as
    // malformed JSON.
    if (body.trimmed().startsWith(u'<')) {
        return failedAnswer(AnswerStatus::ErrorPage,
                            QStringLiteral("%1 answered with a web page, not JSON.").arg(source.name));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return failedAnswer(AnswerStatus::MalformedJson,
                            QStringLiteral("%1 answered with JSON that cannot be "
                                           "read: %2 at character %3.")
                                .arg(source.name, error.errorString())
                                .arg(error.offset));
    }
    // When the top level is not an object, object() is empty and the value undefined, which also
    // ends as MissingResults.
    const QJsonValue results = document.object().value(QStringLiteral("results"));
    if (!results.isArray()) {
        return failedAnswer(
            AnswerStatus::MissingResults,
            QStringLiteral("%1 answered with JSON that holds no \"results\" list.").arg(source.name));
    }
    LinkCollector links;
    for (const QJsonValue& result : results.toArray()) {
        // An entry that is no object, or has no text under "url", gives an empty string here
        // rather than an error.
        const QString url = result.toObject().value(QStringLiteral("url")).toString();
        if (isWebAddress(url)) {
            links.take(url);
        }
    }
    return std::move(links).answer(source.name);
}

} // namespace qv
