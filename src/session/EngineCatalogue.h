#pragma once

#include <QString>
#include <array>

namespace qv {

// One web search engine as a keyword pass asks it. Its query address is
// "http://" + host + prefix + query text + suffix; an engine asked several
// times per keyword adds the start number of each request to the suffix.
struct EngineRow
{
    QString name;
    QString label; // the progress label, followed by the keyword as entered
    QString prefix;
    QString suffix;
    QString tag; // the host key and the text that the harvest drops links for
    int requestsPerKeyword;
    bool skippedForLinkQueries;
};

enum EngineOrder
{
    Infoseek,
    Yahoo,
    Excite,
    AltaVista,
    Lycos,
    HotBot,
    WebCrawler,
    EngineCount
};

// The engines in the order of asking.
const std::array<EngineRow, EngineCount>& engineTable();

// The newsgroup search, asked after the additional sites when checkNews is ticked.
struct NewsgroupRow
{
    QString label;
    QString prefix;
    QString suffix;
    QString hostKey;
    QString filterText; // handed to the harvest in place of an engine tag; no link holds it
};

const NewsgroupRow& newsgroupRow();

// The keyword in the form every engine receives: each space as "%20",
// nothing else encoded, and "link:" in front when links are not ignored and
// the text names a site ("www" or ".com", letter case ignored).
QString QueryText(const QString& keyword, bool ignoreLinks);

// The start number of the request-th request (0-based) of an engine asked
// several times: 1, 11, 21, ...
int StartNumber(int request);

// The address of one request of an engine for a query text.
QString EngineAddress(const EngineRow& row, const QString& host, const QString& queryText, int request = 0);

// Whether the engine is asked at all for this query text.
bool AsksEngine(const EngineRow& row, const QString& queryText);

QString NewsgroupAddress(const QString& host, const QString& queryText);

} // namespace qv
