#pragma once

#include "sources/SearchSource.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

namespace qv::demo {

// The demo's trade name, the keyword it seeds, and its maker.
inline const QString Keyword = QStringLiteral("Brightkettle");
inline const QString Company = QStringLiteral("Brightkettle Ltd");

// The servers of the demo web, each a site of its own on 127.0.0.1.
enum class Site
{
    Search,   // the seven engines, the newsgroup search and its articles
    Official, // the maker's own site, which the demo excludes
    Shop,     // a kitchen shop whose offer comes and goes
    Blog,     // a tea blog whose review is taken down and put back
    Forum,    // a forum whose thread mentions the name from the third round on
};
inline constexpr std::array<Site, 5> AllSites{Site::Search, Site::Official, Site::Shop, Site::Blog,
                                              Site::Forum};

QString siteName(Site site); // "search", "official", ... (keys of the state file)

struct Ports
{
    std::array<quint16, AllSites.size()> bySite{};
    std::array<quint16, AllSites.size()> secureBySite{}; // https; 0 where none was ever served
    quint16 of(Site site) const { return bySite[static_cast<size_t>(site)]; }
    quint16& of(Site site) { return bySite[static_cast<size_t>(site)]; }
    quint16 secureOf(Site site) const { return secureBySite[static_cast<size_t>(site)]; }
    quint16& secureOf(Site site) { return secureBySite[static_cast<size_t>(site)]; }
};

// "http://127.0.0.1:<port of site>" + path.
QString siteUrl(const Ports& ports, Site site, const QString& path);
// "https://127.0.0.1:<https port of site>" + path: the same pages over https.
QString secureSiteUrl(const Ports& ports, Site site, const QString& path);

// The pages a site serves in a search round (1, 2, 3, ...), by request
// path. Rounds alternate: the shop's offer names the trade name in odd
// rounds only, the blog's review stands in even rounds only, and the forum
// thread names it from round 3 on; everything else stays as it is.
QHash<QString, QByteArray> sitePages(Site site, int round);

// What an engine or the newsgroup search answers for a query path of its
// own, for any keyword; nothing when the path is no query of theirs.
struct QueryAnswer
{
    bool isQuery = false;
    QByteArray page;
    QByteArray contentType = "text/html";
};
QueryAnswer searchAnswer(const QString& path, const Ports& ports);

// The modern web's two sources on the search site's https port: a
// metasearch instance answering JSON, and an alert's feed (Atom) at one
// address for the demo's keyword, fetched once per search, whose entries
// lead through a redirecting link that holds the page's address.
inline const QString MetasearchSourceName = QStringLiteral("Demo SearXNG");
inline const QString AlertFeedSourceName = QStringLiteral("Demo Alerts");
SearchSources demoSources(const Ports& ports);

// What those sources answer in a search round for a query path of theirs
// (the metasearch for any keyword); they list the sites' pages over https.
// From round 2 on the metasearch no longer lists the shop's front page,
// which still names the trade name: "Pages found before" keeps it Still There.
QueryAnswer sourceAnswer(const QString& path, const Ports& ports, int round);

} // namespace qv::demo
