/*
 * Builds a fixed list of search sources for the user to turn on. One maker fills the fields that
 * the rows share, and a second adds the two paths by which the general JSON reader finds its
 * results. The SearXNG and feed rows go without paths, as their readers do not ask for them.
 */
#include "sources/ReadySources.h"

namespace qv {

namespace {

SearchSource readyRow(const QString& name, SourceKind kind, const QString& address,
                      const QString& description)
{
    // The false turns the row off, for the JSON rows too, as they start from this one.
    SearchSource source(name, kind, address, false);
    source.description = description;
    return source;
}

SearchSource jsonRow(const QString& name, const QString& address, const QString& listPath,
                     const QString& addressPath, const QString& description)
{
    SearchSource source = readyRow(name, SourceKind::Json, address, description);
    source.listPath = listPath;
    source.addressPath = addressPath;
    return source;
}

} // namespace

SearchSources readySources()
{
    // A Json row needs paths that fit its service: a wrong list path ends as MissingResults, a
    // wrong address path as MissingAddresses once there are results.
    return {
        readyRow(QStringLiteral("Local metasearch"), SourceKind::SearxngJson, LocalMetasearchAddress,
                 QStringLiteral("Your own metasearch on this machine: start it with "
                                "scripts/local-metasearch.sh start, then Try this row.")),
        readyRow(QStringLiteral("hnrss.org feed"), SourceKind::Feed,
                 QStringLiteral("https://hnrss.org/newest?q={query}"),
                 QStringLiteral("Hacker News stories that mention the query, as an RSS feed; "
                                "another's service, no account.")),
        jsonRow(QStringLiteral("HN Search API"),
                QStringLiteral("https://hn.algolia.com/api/v1/search_by_date?query={query}&tags=story"),
                QStringLiteral("hits"), QStringLiteral("url"),
                QStringLiteral("Hacker News stories by date, from Algolia's public JSON API; "
                               "another's service, no account.")),
        jsonRow(QStringLiteral("GDELT news"),
                QStringLiteral("https://api.gdeltproject.org/api/v2/doc/doc?query={query}&mode=artlist"
                               "&format=json&sort=datedesc&maxrecords=75"),
                QStringLiteral("articles"), QStringLiteral("url"),
                QStringLiteral("News articles worldwide, from the GDELT project's public JSON API; "
                               "another's service, no account.")),
    };
}

} // namespace qv
