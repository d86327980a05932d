/*
 * Pins the pure text functions behind the engine requests, without a session or a network. A
 * keyword goes through QueryText(), AsksEngine() decides from the resulting text whether an engine
 * is asked, and EngineAddress() places that text in the engine's address. The data rows cover the
 * first two steps together and the third separately. The remaining tests fix the table's order,
 * the number of requests and the newsgroup address.
 */
#include "session/EngineCatalogue.h"

#include <QTest>

using namespace qv;

// The texts below are written out in full on purpose: the table in the code
// is what is under test.
class EngineCatalogueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryText_data();
    void queryText();
    void addressesOfEveryEngine_data();
    void addressesOfEveryEngine();
    void altaVistaAsksTenStartNumbers();
    void tableKeepsTheOrderOfAsking();
    void newsgroupAddress();
};

void EngineCatalogueTest::queryText_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("ignoreLinks");
    QTest::addColumn<QString>("queryText");
    QTest::addColumn<bool>("webCrawlerAsked");

    QTest::newRow("two words") << "acme widgets" << false << "acme%20widgets" << true;
    // A keyword containing "www" or ".com", in either case, counts as a site and gets "link:" in
    // front, unless links are ignored. WebCrawler is not asked for such a text.
    QTest::newRow("site, links counted") << "www.example.com" << false << "link:www.example.com" << false;
    QTest::newRow("upper-case .COM") << "Example.COM" << false << "link:Example.COM" << false;
    QTest::newRow("upper-case WWW only") << "WWW-acme" << false << "link:WWW-acme" << false;
    // The site test looks at the whole keyword, so one word with .com puts "link:" before all of
    // it.
    QTest::newRow("words and .com") << "acme widgets.com" << false << "link:acme%20widgets.com" << false;
    QTest::newRow("site, links ignored") << "www.example.com" << true << "www.example.com" << true;
    // Spaces are replaced one for one, without trimming or merging: "a  b" becomes "a%20%20b".
    QTest::newRow("two spaces in a row") << "a  b" << false << "a%20%20b" << true;
    QTest::newRow("leading and trailing space") << " acme " << false << "%20acme%20" << true;
    QTest::newRow("punctuation unchanged") << "a&b+c#d?e\"f'g%h/i" << false << "a&b+c#d?e\"f'g%h/i" << true;
    QTest::newRow("outside ASCII unchanged")
        << QString::fromUtf8("Café Größe") << false << QString::fromUtf8("Café%20Größe") << true;
    QTest::newRow("empty") << "" << false << "" << true;
    QTest::newRow("link: without a site") << "link:acme" << false << "link:acme" << false;
    // Ignoring links stops the prefix from being added but does not remove one typed by the user,
    // so WebCrawler is still left out.
    QTest::newRow("link: with a site, links ignored") << "link:www.a" << true << "link:www.a" << false;
    QTest::newRow("link: in capitals") << "LINK:acme" << true << "LINK:acme" << false;
    // The dot is part of the test: "acmecom" is an ordinary word.
    QTest::newRow("com without dot") << "acmecom" << false << "acmecom" << true;
}

void EngineCatalogueTest::queryText()
{
    QFETCH(QString, keyword);
    QFETCH(bool, ignoreLinks);
    QFETCH(QString, queryText);
    QFETCH(bool, webCrawlerAsked);

    const QString text = QueryText(keyword, ignoreLinks);
    QCOMPARE(text, queryText);
    // AsksEngine() is given the finished query text and not the keyword, because the "link:" that
    // matters may have been added by QueryText().
    QCOMPARE(AsksEngine(engineTable()[WebCrawler], text), webCrawlerAsked);
    // The other six engines take every text, with or without "link:". The loop relies on
    // WebCrawler being the last engine in the numbering.
    for (int engine = Infoseek; engine < WebCrawler; ++engine) {
        QVERIFY(AsksEngine(engineTable()[engine], text));
    }
}

void EngineCatalogueTest::addressesOfEveryEngine_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("queryText");
    QTest::addColumn<QString>("address");

    const QString q = QStringLiteral("acme%20widgets");
    // Qt Test compares the type of a value with that of its column, hence the cast of the
    // enumerator to int.
    QTest::newRow("infoseek") << int(Infoseek) << q
                              << "http://h:1/Titles?qt=acme%20widgets&col=WW&sv=IS&ud4=1&nh=100";
    QTest::newRow("yahoo") << int(Yahoo) << q << "http://h:1/bin/search?p=acme%20widgets&n=100";
    QTest::newRow("excite") << int(Excite) << q
                            << "http://h:1/search.gw?search=acme%20widgets&showSummary=false&perPage=100";
    QTest::newRow("altavista") << int(AltaVista) << q
                               << "http://h:1/cgi-bin/query?pg=q&wfmt=c&text=yes&q=acme%20widgets&stq=1";
    QTest::newRow("lycos") << int(Lycos) << q
                           << "http://h:1/cgi-bin/pursuit?mtemp=nojava&adv=1&etemp=error_nojava&cat=lycos"
                              "&matchmode=and&query=acme%20widgets&maxhits=100&terse=terse";
    QTest::newRow("hotbot") << int(HotBot) << q << "http://h:1/?SW=web&SM=MC&MT=acme%20widgets&DC=100";
    QTest::newRow("webcrawler") << int(WebCrawler) << q
                                << "http://h:1/cgi-bin/WebQuery?searchText=acme%20widgets&maxHits=100";
    // An empty query text is not refused; the two fixed parts of the address simply meet, as in
    // "p=&n=100".
    QTest::newRow("empty query: prefix then suffix") << int(Yahoo) << ""
                                                     << "http://h:1/bin/search?p=&n=100";
    QTest::newRow("ampersand passes") << int(HotBot) << "a&b"
                                      << "http://h:1/?SW=web&SM=MC&MT=a&b&DC=100";
}

void EngineCatalogueTest::addressesOfEveryEngine()
{
    QFETCH(int, engine);
    QFETCH(QString, queryText);
    QFETCH(QString, address);
    // The host is inserted with its port, which is what lets other tests point an engine at a
    // loopback server. No request number is passed, so the AltaVista row shows that the default is
    // the first request.
    QCOMPARE(EngineAddress(engineTable()[engine], QStringLiteral("h:1"), queryText), address);
}

void EngineCatalogueTest::altaVistaAsksTenStartNumbers()
{
    const EngineRow& row = engineTable()[AltaVista];
    QCOMPARE(row.requestsPerKeyword, 10);
    QStringList endings;
    // The start number is ten times the request number plus one: request 0 asks from 1, request 3
    // from 31 and request 9 from 91.
    for (int request = 0; request < row.requestsPerKeyword; ++request) {
        const QString address = EngineAddress(row, QStringLiteral("h"), QStringLiteral("acme"), request);
        QVERIFY(
            address.startsWith(QStringLiteral("http://h/cgi-bin/query?pg=q&wfmt=c&text=yes&q=acme&stq=")));
        // Takes what follows the last equals sign, so "...q=acme&stq=31" gives "31".
        endings << address.section(QLatin1Char('='), -1);
    }
    QCOMPARE(endings, (QStringList{"1", "11", "21", "31", "41", "51", "61", "71", "81", "91"}));
    QVERIFY(EngineAddress(row, QStringLiteral("h"), QStringLiteral("acme"), 1).endsWith("q=acme&stq=11"));
}

void EngineCatalogueTest::tableKeepsTheOrderOfAsking()
{
    QStringList names, tags, labels;
    int requests = 0;
    for (const EngineRow& row : engineTable()) {
        names << row.name;
        tags << row.tag;
        labels << row.label;
        requests += row.requestsPerKeyword;
    }
    QCOMPARE(names,
             (QStringList{"Infoseek", "Yahoo", "Excite", "AltaVista", "Lycos", "HotBot", "WebCrawler"}));
    QCOMPARE(tags,
             (QStringList{"infoseek", "yahoo", "excite", "altavista", "lycos", "hotbot", "webcrawler"}));
    QCOMPARE(labels.first(), QStringLiteral("Searching Infoseek for "));
    QCOMPARE(labels.last(), QStringLiteral("Searching WebCrawler for "));
    // Ten requests for AltaVista and one for each of the other six engines. The session tests
    // count their fetches per keyword by this sum.
    QCOMPARE(requests, 16);
}

void EngineCatalogueTest::newsgroupAddress()
{
    const NewsgroupRow& row = newsgroupRow();
    QCOMPARE(row.hostKey, QStringLiteral("dejanews"));
    QCOMPARE(row.filterText, QStringLiteral("dshgsddsgsdgsdfgsdfgsdfg"));
    QCOMPARE(row.label, QStringLiteral("Searching Newsgroups"));
    // The query text goes in as it stands, "link:" included; the newsgroup search has no exception
    // like WebCrawler's.
    QCOMPARE(NewsgroupAddress(QStringLiteral("n"), QStringLiteral("link:www.a")),
             QStringLiteral("http://n/dnquery.xp?QRY=link:www.a"
                            "&defaultOp=AND&svcclass=dncurrent&maxhits=100&ST=QS&format=terse"));
}

QTEST_GUILESS_MAIN(EngineCatalogueTest)
#include "EngineCatalogueTest.moc"
