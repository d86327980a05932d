/*
 * Plays the two sources of the modern web, a metasearch answering JSON and an alert feed in Atom.
 * demoSources hands out their addresses on the search site's https port, and sourceAnswer
 * recognises requests for those same paths and composes the reply from the fixed listings. The
 * listed pages' addresses are built from the ports at each request, and only the metasearch list
 * depends on the round. Nothing is kept between calls.
 */
#include "demo/DemoContent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamWriter>

namespace qv::demo {

namespace {

// These paths are used both in the addresses demoSources gives out and in the matching done by
// sourceAnswer, so both sides change together.
const QString MetasearchPath = QStringLiteral("/search");
// An alert service's feed: one address per alert, for the alert's keyword.
const QString AlertFeedPath = QStringLiteral("/alerts/feeds/7/brightkettle");
const QString RedirectPath = QStringLiteral("/url");

struct Listing
{
    Site site;
    const char* path;
    const char* title;
};

// Between them the sources list the pages the engines list, less the
// maker's own, so the modern web walks through the same result groups.
const std::initializer_list<Listing> MetasearchListings{
    {Site::Shop, "/", "Copper & Steam kitchen shop"},
    {Site::Shop, "/offers.html", "This week's offers"},
    {Site::Blog, "/", "The Tea Bench"},
    {Site::Blog, "/2024/kettle-review.html", "Five kettles reviewed"},
    {Site::Shop, "/teapots.html", "Teapots"},
};
// The blog's front page is in both lists, so a search over both sources meets the same address
// twice.
const std::initializer_list<Listing> AlertListings{
    {Site::Forum, "/thread/42.html", "Which kettle lasts?"},
    {Site::Forum, "/", "Kitchen Talk forum"},
    {Site::Blog, "/", "The Tea Bench"},
};

QString pageAddress(const Ports& ports, const Listing& listing)
{
    return secureSiteUrl(ports, listing.site, QString::fromLatin1(listing.path));
}

// The path and query of an address ("/search?q=a&format=json").
struct PathAndQuery
{
    QString path;
    QUrlQuery query;
};

// A request path has no scheme or host, so a fixed one is put in front to let QUrl parse it; only
// the path and query are read back. "/search?q=a%20b&format=json" gives the path "/search" and two
// query items.
PathAndQuery split(const QString& requestPath)
{
    const QUrl url(QStringLiteral("https://127.0.0.1") + requestPath);
    return {url.path(), QUrlQuery(url)};
}

// The page the metasearch drops from its list after the first round.
bool droppedInRound(const Listing& listing, int round)
{
    // Both site and path are compared, because the blog lists "/" as well. Round 1 therefore has
    // five results and every later round four.
    return round >= 2 && listing.site == Site::Shop && QLatin1String(listing.path) == QLatin1String("/");
}

QByteArray metasearchAnswer(const QString& queryText, const Ports& ports, int round)
{
    QJsonArray results;
    for (const Listing& listing : MetasearchListings) {
        if (droppedInRound(listing, round)) {
            continue;
        }
        results.append(QJsonObject{{QStringLiteral("url"), pageAddress(ports, listing)},
                                   {QStringLiteral("title"), QString::fromUtf8(listing.title)},
                                   {QStringLiteral("engine"), QStringLiteral("demo")}});
    }
    const QJsonObject answer{{QStringLiteral("query"), queryText},
                             {QStringLiteral("number_of_results"), results.size()},
                             {QStringLiteral("results"), results}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QString redirectingLink(const Ports& ports, const QString& address)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("rct"), QStringLiteral("j"));
    query.addQueryItem(QStringLiteral("url"), QString::fromLatin1(QUrl::toPercentEncoding(address)));
    query.addQueryItem(QStringLiteral("ct"), QStringLiteral("ga"));
    return secureSiteUrl(ports, Site::Search, RedirectPath) + QLatin1Char('?') +
           query.toString(QUrl::FullyEncoded);
}

QByteArray alertFeed(const QString& queryText, const Ports& ports)
{
    QByteArray feed;
    QXmlStreamWriter xml(&feed);
    xml.writeStartDocument();
    // Written before any element is open, so the declaration lands on the feed element that
    // follows.
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2005/Atom"));
    xml.writeStartElement(QStringLiteral("feed"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Alert - ") + queryText);
    // A fixed time keeps the feed the same on every fetch as long as the ports stay the same.
    xml.writeTextElement(QStringLiteral("updated"), QStringLiteral("2024-05-01T08:00:00Z"));
    for (const Listing& listing : AlertListings) {
        xml.writeStartElement(QStringLiteral("entry"));
        xml.writeTextElement(QStringLiteral("title"), QString::fromUtf8(listing.title));
        // An empty element closes itself but still takes the attribute written next. The
        // writeEndElement after it therefore closes the entry, not the link.
        xml.writeEmptyElement(QStringLiteral("link"));
        xml.writeAttribute(QStringLiteral("href"), redirectingLink(ports, pageAddress(ports, listing)));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return feed;
}

} // namespace

SearchSources demoSources(const Ports& ports)
{
    // The placeholder is appended after the address is built and stays in it as it is. The alert's
    // address has none, since its keyword is fixed and set on the source itself.
    const QString metasearch = secureSiteUrl(ports, Site::Search,
                                             MetasearchPath + QStringLiteral("?q=") + QueryPlaceholder +
                                                 QStringLiteral("&format=json"));
    SearchSource alerts{AlertFeedSourceName, SourceKind::Feed,
                        secureSiteUrl(ports, Site::Search, AlertFeedPath), true};
    alerts.keyword = Keyword;
    alerts.description = QStringLiteral("The demo's alert for %1, as an alert service delivers it: a feed at "
                                        "one address, fetched once per search.")
                             .arg(Keyword);
    return {{MetasearchSourceName, SourceKind::SearxngJson, metasearch, true}, alerts};
}

// Both the path and, for the metasearch, the format decide whether this is a query: "/search?q=a"
// without format=json is not one. The caller counts a request that is no query as a page fetch,
// which also goes for the redirect path.
QueryAnswer sourceAnswer(const QString& path, const Ports& ports, int round)
{
    const PathAndQuery request = split(path);
    // Fully decoded, so that a query sent as "a%20b" is echoed in the JSON as "a b".
    const QString queryText = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    if (request.path == MetasearchPath &&
        request.query.queryItemValue(QStringLiteral("format")) == QStringLiteral("json")) {
        return {true, metasearchAnswer(queryText, ports, round), "application/json"};
    }
    if (request.path == AlertFeedPath) {
        // The feed answers for the demo's keyword whatever the request asks, and in every round
        // alike.
        return {true, alertFeed(Keyword, ports), "application/atom+xml"};
    }
    return {};
}

} // namespace qv::demo
