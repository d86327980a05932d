/*
 * Gives a test two lists to compare: the field paths named in the documentation's table and those
 * found by walking a real JSON document. Both use the same notation and are sorted, so they can be
 * compared entry by entry.
 */
#include "support/ResultsJsonFields.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace qv::test {

namespace {

// Walks the value depth first. {"groups":{"acme":{"pages":[{"address":"x"}]}}} yields "groups",
// "groups.<key>.pages" and "groups.<key>.pages[].address". An empty array adds nothing below its
// own path.
void collectFields(const QJsonValue& value, const QString& path, QSet<QString>& fields)
{
    if (value.isArray()) {
        for (const QJsonValue& entry : value.toArray()) {
            collectFields(entry, path + QStringLiteral("[]"), fields);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto field = object.begin(); field != object.end(); ++field) {
        // The keys directly under "groups" are data, not field names, so they share one
        // placeholder, which is not listed as a field itself.
        const QString name = path == QLatin1String("groups") ? QStringLiteral("<key>") : field.key();
        const QString fieldPath = path.isEmpty() ? name : path + QLatin1Char('.') + name;
        if (path != QLatin1String("groups")) {
            fields.insert(fieldPath);
        }
        collectFields(field.value(), fieldPath, fields);
    }
}

} // namespace

QStringList documentedResultsFields()
{
    QFile doc(QStringLiteral(QUORVANE_DOCS_DIR "/results-json.md"));
    if (!doc.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<docs/results-json.md unreadable>")};
    }
    // Matches only rows whose first cell is a name in backticks, which leaves out the table's
    // heading and ruler. MultilineOption lets ^ match at every line, not just at the start of the
    // text.
    static const QRegularExpression row(QStringLiteral(R"(^\| `([^`]+)` \|)"),
                                        QRegularExpression::MultilineOption);
    QStringList fields;
    for (auto match = row.globalMatch(QString::fromUtf8(doc.readAll())); match.hasNext();) {
        fields << match.next().captured(1);
    }
    fields.sort();
    return fields;
}

QStringList resultsFieldsOf(const QJsonObject& document)
{
    QSet<QString> fields;
    collectFields(document, QString(), fields);
    QStringList sorted(fields.begin(), fields.end());
    sorted.sort();
    return sorted;
}

} // namespace qv::test
