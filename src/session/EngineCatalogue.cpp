/*
 * Keeps the fixed request data of the engines and the newsgroup search, and builds query addresses
 * from it. A pass first turns the keyword into query text with QueryText, then hands that text to
 * AsksEngine and EngineAddress, or to NewsgroupAddress. The address builders join their parts as
 * given, so the encoding has to be done before they are called.
 */
#include "session/EngineCatalogue.h"

#include "core/TextSearch.h"

namespace qv {

const std::array<EngineRow, EngineCount>& engineTable()
{
    // Callers index this table with the EngineOrder enumerators, so the rows must stand in exactly
    // that order; a row moved alone would send one engine's query under another's name.
    static const std::array<EngineRow, EngineCount> rows{{
        {QStringLiteral("Infoseek"), QStringLiteral("Searching Infoseek for "), QStringLiteral("/Titles?qt="),
         QStringLiteral("&col=WW&sv=IS&ud4=1&nh=100"), QStringLiteral("infoseek"), 1, false},
        {QStringLiteral("Yahoo"), QStringLiteral("Searching Yahoo for "), QStringLiteral("/bin/search?p="),
         QStringLiteral("&n=100"), QStringLiteral("yahoo"), 1, false},
        {QStringLiteral("Excite"), QStringLiteral("Searching Excite for "),
         QStringLiteral("/search.gw?search="), QStringLiteral("&showSummary=false&perPage=100"),
         QStringLiteral("excite"), 1, false},
        {QStringLiteral("AltaVista"), QStringLiteral("Searching AltaVista for "),
         QStringLiteral("/cgi-bin/query?pg=q&wfmt=c&text=yes&q="), QStringLiteral("&stq="),
         QStringLiteral("altavista"), 10, false},
        {QStringLiteral("Lycos"), QStringLiteral("Searching Lycos for "),
         QStringLiteral(
             "/cgi-bin/pursuit?mtemp=nojava&adv=1&etemp=error_nojava&cat=lycos&matchmode=and&query="),
         QStringLiteral("&maxhits=100&terse=terse"), QStringLiteral("lycos"), 1, false},
        {QStringLiteral("HotBot"), QStringLiteral("Searching HotBot for "),
         QStringLiteral("/?SW=web&SM=MC&MT="), QStringLiteral("&DC=100"), QStringLiteral("hotbot"), 1, false},
        {QStringLiteral("WebCrawler"), QStringLiteral("Searching WebCrawler for "),
         QStringLiteral("/cgi-bin/WebQuery?searchText="), QStringLiteral("&maxHits=100"),
         QStringLiteral("webcrawler"), 1, true},
    }};
    return rows;
}

const NewsgroupRow& newsgroupRow()
{
    static const NewsgroupRow row{
        QStringLiteral("Searching Newsgroups"), QStringLiteral("/dnquery.xp?QRY="),
        QStringLiteral("&defaultOp=AND&svcclass=dncurrent&maxhits=100&ST=QS&format=terse"),
        QStringLiteral("dejanews"), QStringLiteral("dshgsddsgsdgsdfgsdfgsdfg")};
    return row;
}

QString QueryText(const QString& keyword, bool ignoreLinks)
{
    QString text = keyword;
    text.replace(QLatin1Char(' '), QStringLiteral("%20"));
    // The test sees the whole text, so "www" inside a longer word counts too. With links not
    // ignored, "my shop.com" becomes "link:my%20shop.com".
    const bool namesSite =
        containsText(text, QStringLiteral("www")) || containsText(text, QStringLiteral(".com"));
    if (!ignoreLinks && namesSite) {
        text.prepend(QStringLiteral("link:"));
    }
    return text;
}

int StartNumber(int request)
{
    return 1 + 10 * request;
}

QString EngineAddress(const EngineRow& row, const QString& host, const QString& queryText, int request)
{
    QString address = QStringLiteral("http://") + host + row.prefix + queryText + row.suffix;
    // The start number lands at the very end, so the suffix of such an engine must end in an open
    // parameter, as AltaVista's "&stq=" does: requests 0 to 9 end in 1 to 91. For the other
    // engines the request number has no effect.
    if (row.requestsPerKeyword > 1) {
        address += QString::number(StartNumber(request));
    }
    return address;
}

bool AsksEngine(const EngineRow& row, const QString& queryText)
{
    // Looks for "link:" anywhere in the text, so a keyword entered with it is skipped as well as
    // one that QueryText prefixed.
    return !(row.skippedForLinkQueries && containsText(queryText, QStringLiteral("link:")));
}

QString NewsgroupAddress(const QString& host, const QString& queryText)
{
    const NewsgroupRow& row = newsgroupRow();
    return QStringLiteral("http://") + host + row.prefix + queryText + row.suffix;
}

} // namespace qv
