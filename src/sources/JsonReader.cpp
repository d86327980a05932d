/*
 * Reads links out of a JSON answer by two paths, one to the list of results and one to the address
 * within each result. Both readers share one routine and differ only in the paths: fixed ones for
 * SearXNG, the source's own for the other. Failures are settled in order (status, empty body, web
 * page, syntax, missing list, missing addresses) before links are handed over.
 */
#include "sources/AnswerChecks.h"
#include "sources/SearchSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// Where a JSON answer keeps its results and each result's address.
struct JsonPaths
{
    QString list;    // "" for the answer itself
    QString address; // never ""
};

// A member of an object by its name, an element of a list by its number
// from 0; undefined when there is none.
QJsonValue memberOf(const QJsonValue& value, const QString& member)
{
    // An object is asked first, so "0" is a key there and a position only in a list.
    if (value.isObject()) {
        return value.toObject().value(member);
    }
    bool isIndex = false;
    // toInt() gives 0 for text that is no number; without isIndex a name such as "url" would pick
    // a list's first element.
    const int index = member.toInt(&isIndex);
    if (value.isArray() && isIndex && index >= 0 && index < value.toArray().size()) {
        return value.toArray().at(index);
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue valueAt(QJsonValue value, const QString& path)
{
    for (const QString& member : pathMembers(path)) {
        value = memberOf(value, member);
        // A step that finds nothing ends the walk, and callers see the undefined value.
        if (value.isUndefined()) {
            break;
        }
    }
    return value;
}

// `document` is for use only when the result is empty; otherwise it holds no data.
std::optional<SourceAnswer> unreadableJson(const QString& body, const QString& sourceName,
                                           QJsonDocument& document)
{
    // No JSON text begins with "<", so this names an error page before the parser can call it
    // malformed.
    if (body.trimmed().startsWith(u'<')) {
        return failedAnswer(AnswerStatus::ErrorPage,
                            QStringLiteral("%1 answered with a web page, not JSON.").arg(sourceName));
    }
    QJsonParseError error;
    document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return failedAnswer(AnswerStatus::MalformedJson,
                            QStringLiteral("%1 answered with JSON that cannot be "
                                           "read: %2 at character %3.")
                                .arg(sourceName, error.errorString())
                                .arg(error.offset));
    }
    return std::nullopt;
}

QJsonValue rootOf(const QJsonDocument& document)
{
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

SourceAnswer readJsonAt(const QString& body, const QString& sourceName, int httpStatus,
                        const JsonPaths& paths)
{
    if (auto unreadable = unreadableAnswer(body, sourceName, httpStatus)) {
        return *unreadable;
    }
    QJsonDocument document;
    if (auto unreadable = unreadableJson(body, sourceName, document)) {
        return *unreadable;
    }
    const QJsonValue results = valueAt(rootOf(document), paths.list);
    // An empty list passes here and ends as NoLinks, not as a missing list.
    if (!results.isArray()) {
        return failedAnswer(AnswerStatus::MissingResults,
                            paths.list.isEmpty()
                                ? QStringLiteral("%1 answered with JSON that is not a list.").arg(sourceName)
                                : QStringLiteral("%1 answered with JSON that holds no \"%2\" list.")
                                      .arg(sourceName, paths.list));
    }
    LinkCollector links;
    bool anyAddress = false;
    for (const QJsonValue& result : results.toArray()) {
        const QJsonValue address = valueAt(result, paths.address);
        // Notes that the member is there, not that it is usable: [{"url": null}] ends as NoLinks,
        // while [{"name": "x"}] ends as MissingAddresses when the path is "url".
        anyAddress = anyAddress || !address.isUndefined();
        if (isWebAddress(address.toString())) {
            links.take(address.toString());
        }
    }
    if (!anyAddress && !results.toArray().isEmpty()) {
        return failedAnswer(AnswerStatus::MissingAddresses,
                            QStringLiteral("%1 answered with %2 results, but none holds \"%3\".")
                                .arg(sourceName)
                                .arg(results.toArray().size())
                                .arg(paths.address));
    }
    return std::move(links).answer(sourceName);
}

} // namespace

SourceAnswer readSearxngJson(const QString& body, const SearchSource& source, int httpStatus)
{
    return readJsonAt(body, source.name, httpStatus, {QStringLiteral("results"), QStringLiteral("url")});
}

SourceAnswer readJson(const QString& body, const SearchSource& source, int httpStatus)
{
    // A list path of spaces alone trims to "", which stands for the answer itself.
    return readJsonAt(body, source.name, httpStatus,
                      {source.listPath.trimmed(), source.addressPath.trimmed()});
}

} // namespace qv
