/*
 * Describes the places a search can ask, decides whether one is fit to be asked, and builds the
 * address to fetch. sourceProblem is the gate: it sends a feed with a fixed address past
 * templateProblem, and a JSON source on to the check of its paths. expandTemplate checks nothing
 * itself, so a source must pass the gate first. Kinds and their names come from one table, read in
 * both directions.
 */
#include "sources/SearchSource.h"

#include <QUrl>
#include <algorithm>

namespace qv {

namespace {

struct KindName
{
    SourceKind kind;
    QString name;
};

const QList<KindName>& kindNames()
{
    // Built on the first call, so it is ready whenever another file's static set-up asks for it.
    // These texts are what stored rows hold: with one changed, rows saved under the old text no
    // longer name a kind.
    static const QList<KindName> names{
        {SourceKind::ResultsPage, QStringLiteral("results-page")},
        {SourceKind::SearxngJson, QStringLiteral("searxng-json")},
        {SourceKind::Feed, QStringLiteral("feed")},
        {SourceKind::Json, QStringLiteral("json")},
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

// On false, `kind` keeps the value the caller gave it. Case and outer spaces do not matter: " Feed
// " reads as Feed.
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

bool hasFixedAddress(const SearchSource& source)
{
    // A feed whose address does hold the placeholder counts as a template like the other kinds.
    return source.kind == SourceKind::Feed && !source.addressTemplate.contains(QueryPlaceholder);
}

bool servesKeyword(const SearchSource& source, const QString& keyword)
{
    const QString served = source.keyword.trimmed();
    return served.isEmpty() || served.compare(keyword.trimmed(), Qt::CaseInsensitive) == 0;
}

QStringList pathMembers(const QString& path)
{
    const QString trimmed = path.trimmed();
    // Splitting "" would give one empty member, hence the separate case. Empty parts are kept:
    // "a..b" gives "a", "", "b", which is how pathsProblem finds the gap.
    return trimmed.isEmpty() ? QStringList() : trimmed.split(u'.');
}

namespace {

QString pathsProblem(const SearchSource& source)
{
    if (source.addressPath.trimmed().isEmpty()) {
        return QStringLiteral("A JSON source names the address inside each result (such as url).");
    }
    // An empty list path has no members and so passes here; an empty address path was refused
    // above.
    for (const QString& path : {source.listPath, source.addressPath}) {
        const QStringList members = pathMembers(path);
        if (std::any_of(members.begin(), members.end(), [](const QString& m) { return m.isEmpty(); })) {
            return QStringLiteral("The path \"%1\" has an empty member name.").arg(path.trimmed());
        }
    }
    return {};
}

} // namespace

QString sourceProblem(const SearchSource& source)
{
    if (source.name.trimmed().isEmpty()) {
        return QStringLiteral("The source has no name.");
    }
    // Must come before templateProblem, which would refuse a fixed address for its lack of a
    // placeholder.
    if (hasFixedAddress(source)) {
        return startsWithHttpScheme(source.addressTemplate)
                   ? QString()
                   : QStringLiteral("The address must begin with http:// or https://.");
    }
    if (const QString problem = templateProblem(source.addressTemplate); !problem.isEmpty()) {
        // With no placeholder, templateProblem's answer is the one about the placeholder, so the
        // added sentence's "it" fits. A wrong scheme is reported alone.
        return source.addressTemplate.contains(QueryPlaceholder)
                   ? problem
                   : problem + QStringLiteral(" Only a feed may have an address without it.");
    }
    return source.kind == SourceKind::Json ? pathsProblem(source) : QString();
}

QString expandTemplate(const QString& addressTemplate, const QString& queryText)
{
    // The encoded text is plain ASCII, so Latin-1 loses nothing: "a&b c" becomes "a%26b%20c" and
    // cannot start a new parameter.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(queryText));
    QString address = addressTemplate;
    return address.replace(QueryPlaceholder, encoded);
}

} // namespace qv
