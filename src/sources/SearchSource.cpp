/*
 * Translates source kinds to and from their stored names, checks a source before it is asked and
 * builds the address for a query. The checks answer with a sentence for the user, where an empty
 * string means no problem.
 */
#include "sources/SearchSource.h"

#include <QUrl>

namespace qv {

namespace {

struct KindName
{
    SourceKind kind;
    QString name;
};

// Both lookups read this one table, so a name written by sourceKindName can be read back. A kind
// without an entry would get an empty name.
const QList<KindName>& kindNames()
{
    static const QList<KindName> names{
        {SourceKind::ResultsPage, QStringLiteral("results-page")},
        {SourceKind::SearxngJson, QStringLiteral("searxng-json")},
        {SourceKind::Feed, QStringLiteral("feed")},
    };
    return names;
}

bool startsWithHttpScheme(const QString& text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

} // namespace

QString sourceKindName(SourceKind kind)
{
    for (const KindName& entry : kindNames()) {
        if (entry.kind == kind) {
            return entry.name;
        }
    }
    return {};
}

// Letter case and surrounding space do not matter. When no name matches, kind keeps the value it
// had.
bool sourceKindFromName(const QString& name, SourceKind& kind)
{
    for (const KindName& entry : kindNames()) {
        if (entry.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

QString templateProblem(const QString& addressTemplate)
{
    if (!addressTemplate.contains(QueryPlaceholder)) {
        return QStringLiteral("The address has no %1 where the query goes.").arg(QueryPlaceholder);
    }
    if (!startsWithHttpScheme(addressTemplate)) {
        return QStringLiteral("The address must begin with http:// or https://.");
    }
    return {};
}

QString sourceProblem(const SearchSource& source)
{
    if (source.name.trimmed().isEmpty()) {
        return QStringLiteral("The source has no name.");
    }
    return templateProblem(source.addressTemplate);
}

QString expandTemplate(const QString& addressTemplate, const QString& queryText)
{
    // Encoding before the insertion keeps the query from changing the address around it: "a b&c"
    // goes in as "a%20b%26c", so its "&" cannot start another parameter.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(queryText));
    QString address = addressTemplate;
    return address.replace(QueryPlaceholder, encoded);
}

} // namespace qv
