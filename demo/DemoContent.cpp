#include "demo/DemoContent.h"

#include "session/EngineCatalogue.h"

namespace qv::demo {

namespace {

// One entry of a result list. The title goes into the page as HTML, so an ampersand is written
// &amp; here, and the path starts with a slash because it is put straight behind the port.
struct Link
{
    Site site;
    const char* path;
    const char* title;
};

// Both parts are inserted as they are, with no escaping.
QByteArray page(const QByteArray& title, const QByteArray& body)
{
    return "<html><head><title>" + title + "</title></head>\n<body>\n" + body + "\n</body></html>\n";
}

// With no links it still returns a whole page, heading and help link included, around an empty
// list; searchAnswer() uses that for later result pages.
QByteArray resultList(const QString& engine, const std::initializer_list<Link>& links, const Ports& ports)
{
    QByteArray items;
    for (const Link& link : links) {
        items += "<li><a href=\"" + siteUrl(ports, link.site, QString::fromLatin1(link.path)).toUtf8() +
                 "\">" + link.title + "</a></li>\n";
    }
    const QByteArray name = engine.toUtf8();
    // The engine's own help page: the harvest drops it, as it names the engine.
    const QByteArray help =
        siteUrl(ports, Site::Search, QStringLiteral("/help/") + engine.toLower() + QStringLiteral(".html"))
            .toUtf8();
    return page(name + " results", "<h1>" + name + "</h1>\n<ol>\n" + items + "</ol>\n<p><a href=\"" + help +
                                       "\">Search tips</a></p>");
}

// The lists overlap: the shop's /offers.html is named by Infoseek, AltaVista and WebCrawler, under
// two different titles, so merging them meets duplicates. Some entries, such as /teapots.html and
// the forum's front page, never mention Brightkettle, so a check of the page text turns them down.
QByteArray engineResults(EngineOrder engine, const Ports& ports)
{
    const QString name = engineTable()[engine].name;
    switch (engine) {
    case Infoseek:
        return resultList(name,
                          {{Site::Shop, "/", "Copper &amp; Steam kitchen shop"},
                           {Site::Shop, "/offers.html", "This week's offers"},
                           {Site::Official, "/", "Brightkettle: kettles that sing"}},
                          ports);
    case Yahoo:
        return resultList(name,
                          {{Site::Blog, "/", "The Tea Bench"},
                           {Site::Blog, "/2024/kettle-review.html", "Five kettles reviewed"},
                           {Site::Official, "/about.html", "About Brightkettle"}},
                          ports);
    case Excite:
        return resultList(name,
                          {{Site::Shop, "/", "Copper &amp; Steam"},
                           {Site::Forum, "/thread/42.html", "Which kettle lasts?"},
                           {Site::Shop, "/teapots.html", "Teapots"}},
                          ports);
    case AltaVista:
        return resultList(name, {{Site::Blog, "/", "The Tea Bench"}, {Site::Shop, "/offers.html", "Offers"}},
                          ports);
    case Lycos:
        return resultList(
            name,
            {{Site::Forum, "/thread/42.html", "Which kettle lasts?"}, {Site::Official, "/", "Brightkettle"}},
            ports);
    case HotBot:
        return resultList(name,
                          {{Site::Blog, "/2024/kettle-review.html", "Kettle review"},
                           {Site::Shop, "/teapots.html", "Teapots at Copper &amp; Steam"}},
                          ports);
    case WebCrawler:
        return resultList(
            name, {{Site::Shop, "/offers.html", "Offers"}, {Site::Forum, "/", "Kitchen Talk forum"}}, ports);
    // The number of engines, not an engine. Naming it instead of using a default lets the compiler
    // warn when a new engine has no case here.
    case EngineCount:
        break;
    }
    return {};
}

// An article link has no dot near its end, so the harvest adds a "/" to it;
// the article is served under the address as the harvest keeps it.
const QString ArticlePath = QStringLiteral("/getdoc.xp?AN=3172844");

QByteArray newsResults(const Ports& ports)
{
    const QByteArray article = siteUrl(ports, Site::Search, ArticlePath).toUtf8();
    const QByteArray form = siteUrl(ports, Site::Search, QStringLiteral("/dnquery.xp?form=power")).toUtf8();
    return page("Newsgroup search results",
                "<h1>Newsgroup search</h1>\n<p><a href=\"" + article +
                    "\">rec.food.drink.tea: Brightkettle whistle too loud?</a></p>\n"
                    "<p><a href=\"" +
                    form + "\">Power search</a></p>");
}

// The key includes the query and the added slash: /getdoc.xp?AN=3172844/.
QHash<QString, QByteArray> searchPages()
{
    return {
        {ArticlePath + QLatin1Char('/'),
         page("rec.food.drink.tea", "<pre>From: ann@tea.example\nSubject: Brightkettle whistle too loud?\n\n"
                                    "My new Brightkettle whistles like a train. Anyone else?</pre>")}};
}

// Takes no round: these pages are the same in each.
QHash<QString, QByteArray> officialPages()
{
    return {{QStringLiteral("/"), page("Brightkettle", "<h1>Brightkettle</h1><p>Kettles that sing.</p>")},
            {QStringLiteral("/about.html"),
             page("About Brightkettle", "<p>Brightkettle Ltd has made kettles since 1921.</p>")}};
}

// The offer is on in odd rounds: round 1 has it, round 2 does not, round 3 has it again. The
// address stays in the table either way; only the text gains or loses the name Brightkettle.
QHash<QString, QByteArray> shopPages(int round)
{
    const bool offerOn = round % 2 == 1;
    return {{QStringLiteral("/"),
             page("Copper & Steam", "<h1>Copper &amp; Steam</h1><p>We stock <b>Brightkettle</b> kettles, "
                                    "cast-iron pans and more.</p>")},
            {QStringLiteral("/offers.html"),
             offerOn ? page("Offers", "<p>Spring offer: the Brightkettle Classic 1.7 l, 20% off.</p>")
                     : page("Offers", "<p>No offers this week. Ask for our letter at the till.</p>")},
            {QStringLiteral("/teapots.html"), page("Teapots", "<p>Glazed teapots in six colours.</p>")}};
}

// The review exists in even rounds only. In odd ones its path is absent from the table, unlike the
// shop's offer, whose page stays and changes its text. Yahoo and HotBot list the address in every
// round.
QHash<QString, QByteArray> blogPages(int round)
{
    QHash<QString, QByteArray> pages{
        {QStringLiteral("/"), page("The Tea Bench", "<h1>The Tea Bench</h1><p>This week: why my Brightkettle "
                                                    "stays on the stove.</p>")}};
    if (round % 2 == 0) {
        pages.insert(
            QStringLiteral("/2024/kettle-review.html"),
            page("Five kettles reviewed", "<p>The winner: the Brightkettle Classic, quiet and quick.</p>"));
    }
    return pages;
}

// The thread is there from the start but names Brightkettle only from round 3 on, and keeps doing
// so.
QHash<QString, QByteArray> forumPages(int round)
{
    return {
        {QStringLiteral("/"), page("Kitchen Talk", "<h1>Kitchen Talk</h1><p>Pans, pots and kettles.</p>")},
        {QStringLiteral("/thread/42.html"),
         round >= 3 ? page("Which kettle lasts?", "<p>Mine is a Brightkettle, ten years and still going.</p>")
                    : page("Which kettle lasts?", "<p>No replies yet.</p>")}};
}

} // namespace

QString siteName(Site site)
{
    switch (site) {
    case Site::Search:
        return QStringLiteral("search");
    case Site::Official:
        return QStringLiteral("official");
    case Site::Shop:
        return QStringLiteral("shop");
    case Site::Blog:
        return QStringLiteral("blog");
    case Site::Forum:
        return QStringLiteral("forum");
    }
    return {};
}

QString siteUrl(const Ports& ports, Site site, const QString& path)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(ports.of(site)) + path;
}

// Uses the site's separate TLS port; the http port of the same site is a different number to look
// up.
QString secureSiteUrl(const Ports& ports, Site site, const QString& path)
{
    return QStringLiteral("https://127.0.0.1:%1").arg(ports.secureOf(site)) + path;
}

// The changing pages that mention Brightkettle are, in round 1, the offer; in round 2, the review;
// in round 3, the offer and the forum thread. A change to one of the round tests shifts this
// sequence.
QHash<QString, QByteArray> sitePages(Site site, int round)
{
    switch (site) {
    case Site::Search:
        return searchPages();
    case Site::Official:
        return officialPages();
    case Site::Shop:
        return shopPages(round);
    case Site::Blog:
        return blogPages(round);
    case Site::Forum:
        return forumPages(round);
    }
    return {};
}

// The path is expected with its query, as the page number is read from its end. A path that no
// prefix matches gets a default answer.
QueryAnswer searchAnswer(const QString& path, const Ports& ports)
{
    // Newsgroup search has a row outside the engine table, so it is tested on its own, ahead of
    // the loop.
    if (path.startsWith(newsgroupRow().prefix)) {
        return {true, newsResults(ports)};
    }
    // The first row whose prefix fits wins, so the table's order would matter if one prefix were
    // the beginning of another.
    for (int engine = 0; engine < EngineCount; ++engine) {
        const EngineRow& row = engineTable()[engine];
        if (!path.startsWith(row.prefix)) {
            continue;
        }
        // An engine asked page by page lists its results on the first page only.
        const bool laterPage =
            row.requestsPerKeyword > 1 && !path.endsWith(QStringLiteral("&stq=%1").arg(StartNumber(0)));
        // An engine with several requests per keyword gives its links only when the path ends in
        // &stq= and StartNumber(0); any other ending gets the empty list, still as a real answer.
        // An engine with one request gives its links whatever the ending.
        return {true, laterPage ? resultList(row.name, {}, ports)
                                : engineResults(static_cast<EngineOrder>(engine), ports)};
    }
    return {};
}

} // namespace qv::demo
