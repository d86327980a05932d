/*
 * Runs whole searches against local servers, one for each engine, and compares the requests that
 * arrive and the result list that comes out with texts written down here. A test builds its own
 * LoopbackBench, checks that its servers started, sets form values and link pages, and then calls
 * search; the logs and counts are read after that call returns. Pages are set for a full request
 * path, so a change to an engine's query format has to be made both in the expected paths and in
 * the pages the tests hand out. An engine without a page is still asked but adds no links.
 */
#include "LoopbackBench.h"

#include <QElapsedTimer>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// What each engine's server is asked for a query text, written out in full.
QMap<QString, QStringList> expectedPaths(const QString& q, bool webCrawlerAsked)
{
    // The query text is pasted in as it stands, so a caller passes it the way it should arrive,
    // with blanks already written as %20. The lists are compared in order, so the order of
    // insertion matters too.
    QMap<QString, QStringList> paths;
    paths["infoseek"] << "/Titles?qt=" + q + "&col=WW&sv=IS&ud4=1&nh=100";
    paths["yahoo"] << "/bin/search?p=" + q + "&n=100";
    paths["excite"] << "/search.gw?search=" + q + "&showSummary=false&perPage=100";
    // Ten result pages, asked for by the number of their first hit: 1, 11, 21 and so on up to 91.
    for (int start = 1; start <= 91; start += 10) {
        paths["altavista"] << "/cgi-bin/query?pg=q&wfmt=c&text=yes&q=" + q + "&stq=" + QString::number(start);
    }
    paths["lycos"]
        << "/cgi-bin/pursuit?mtemp=nojava&adv=1&etemp=error_nojava&cat=lycos&matchmode=and&query=" + q +
               "&maxhits=100&terse=terse";
    paths["hotbot"] << "/?SW=web&SM=MC&MT=" + q + "&DC=100";
    // The empty list demands that this server got no request at all, which is how the link form of
    // a keyword is told from the plain one.
    paths["webcrawler"] =
        webCrawlerAsked ? QStringList{"/cgi-bin/WebQuery?searchText=" + q + "&maxHits=100"} : QStringList{};
    // This request is expected without a condition, so a test using these paths has to set
    // checkNews to 1.
    paths["dejanews"] << "/dnquery.xp?QRY=" + q +
                             "&defaultOp=AND&svcclass=dncurrent&maxhits=100&ST=QS&format=terse";
    return paths;
}

// Addresses go into the href unescaped and as Latin-1, so they must be plain ASCII without double
// quotes. The order of the list is the order of the links on the page.
QByteArray links(const QStringList& addresses)
{
    QByteArray page = "<html><body>";
    for (const QString& address : addresses) {
        page += "<a href=\"" + address.toLatin1() + "\">x</a>\n";
    }
    return page + "</body></html>";
}

} // namespace

// A search over the real fetcher and harvesters, each engine a local server.
class SessionLoopbackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs these slots by name: the one ending in _data supplies the rows, and the test
    // of the same name runs once for each row. Renaming one means renaming both.
    void queryAddressesOfEveryEngine_data();
    void queryAddressesOfEveryEngine();
    void requestsOfOnePass_data();
    void requestsOfOnePass();
    void candidateListOfTwoKeywords();
    void keywordLinesAreMarked();
    void stopDuringYahooFetch();
    void oneKeywordSearchTakesNetworkTimeOnly();
};

void SessionLoopbackTest::queryAddressesOfEveryEngine_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("ignoreLinks");
    QTest::addColumn<QString>("queryText");
    QTest::addColumn<bool>("webCrawlerAsked");

    QTest::newRow("plain") << "acme" << false << "acme" << true;
    // The keyword holds three blanks, two in the middle and one at the end, and three %20 are
    // expected: blanks are neither merged nor trimmed.
    QTest::newRow("spaces") << "acme  widgets " << false << "acme%20%20widgets%20" << true;
    // A web address as keyword is sent with the prefix "link:" and webcrawler is left out. The
    // next row has the same keyword with IgnoreLinks set, and both effects are gone.
    QTest::newRow("www, links counted") << "www.example.com" << false << "link:www.example.com" << false;
    QTest::newRow("www, links ignored") << "www.example.com" << true << "www.example.com" << true;
    // There is no "www" here, so the ending alone brings on the link form. Capitals count as a
    // match, and the text is sent with its case unchanged.
    QTest::newRow(".COM in capitals") << "Example.COM" << false << "link:Example.COM" << false;
    // Blanks are the one thing replaced in these rows; even "&" and "#" must reach the server as
    // typed.
    QTest::newRow("ampersand and punctuation") << "a&b+c#d?e=f\"g" << false << "a&b+c#d?e=f\"g" << true;
    // An empty keyword is not skipped: the engines are asked with an empty term and the result
    // list gets an empty line.
    QTest::newRow("empty") << "" << false << "" << true;
}

void SessionLoopbackTest::queryAddressesOfEveryEngine()
{
    QFETCH(QString, keyword);
    QFETCH(bool, ignoreLinks);
    QFETCH(QString, queryText);
    QFETCH(bool, webCrawlerAsked);

    LoopbackBench web;
    QVERIFY(web.started);
    web.bench.form.IgnoreLinks.setValue(ignoreLinks ? 1 : 0);
    web.bench.form.checkNews.setValue(1);

    web.bench.search({keyword});

    const QMap<QString, QStringList> expected = expectedPaths(queryText, webCrawlerAsked);
    QStringList addresses;
    // The flat list is built in the order of EngineHosts::keys(), so comparing it with the fetch
    // log checks the order across the engines as well, which the separate servers cannot show.
    for (const QString& key : EngineHosts::keys()) {
        QCOMPARE(web.engine(key).requestedPaths(), expected.value(key));
        for (const QString& path : expected.value(key)) {
            addresses << web.engine(key).url(path);
        }
    }
    QCOMPARE(web.log.fetched, addresses);
    // No server has a page with links, so the list holds the keyword alone, as typed and not in
    // its %20 or "link:" form.
    QCOMPARE(web.bench.form.results.entries(), QStringList{keyword});
}

void SessionLoopbackTest::requestsOfOnePass_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("checkNews");
    QTest::addColumn<QStringList>("order");

    // Fifteen requests: infoseek, yahoo and excite, then ten for altavista, then lycos and hotbot.
    // Webcrawler and dejanews are added by the rows, in that order.
    const QStringList engines{"infoseek",  "yahoo",     "excite",    "altavista", "altavista",
                              "altavista", "altavista", "altavista", "altavista", "altavista",
                              "altavista", "altavista", "altavista", "lycos",     "hotbot"};
    QTest::newRow("with webcrawler: 16") << "acme" << false << engines + QStringList{"webcrawler"};
    QTest::newRow("link form, without webcrawler: 15") << "www.acme.com" << false << engines;
    QTest::newRow("with webcrawler and newsgroups: 17")
        << "acme" << true << engines + QStringList{"webcrawler", "dejanews"};
    QTest::newRow("without webcrawler, with newsgroups: 16")
        << "www.acme.com" << true << engines + QStringList{"dejanews"};
}

void SessionLoopbackTest::requestsOfOnePass()
{
    QFETCH(QString, keyword);
    QFETCH(bool, checkNews);
    QFETCH(QStringList, order);

    LoopbackBench web;
    QVERIFY(web.started);
    web.bench.form.checkNews.setValue(checkNews ? 1 : 0);

    web.bench.search({keyword});

    QStringList asked;
    // Turns the fetched addresses back into engine keys by their prefix, so that the order of the
    // requests can be compared without spelling out the queries.
    for (const QString& address : web.log.fetched) {
        for (const QString& key : EngineHosts::keys()) {
            if (address.startsWith(web.engine(key).url("/"))) {
                asked << key;
            }
        }
    }
    QCOMPARE(asked, order);
    QCOMPARE(web.requestCount(), order.size());
    for (const QString& key : EngineHosts::keys()) {
        // One connection is expected for each request, so altavista's ten pages need ten. An
        // engine missing from the order counts as 0 and must not have been connected to.
        QCOMPARE(web.engine(key).connectionCount(), static_cast<int>(order.count(key)));
    }
}

// An address already in the list is not added again, even when it came in under an earlier
// keyword. Here shared.test appears under "acme" alone, and "widget" starts with w.test/1.html.
void SessionLoopbackTest::candidateListOfTwoKeywords()
{
    LoopbackBench web;
    QVERIFY(web.started);
    web.engine("infoseek")
        .setPage("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100",
                 links({"http://a.test/1.html", "http://shared.test/x.html"}));
    web.engine("yahoo").setPage("/bin/search?p=acme&n=100",
                                links({"http://shared.test/x.html", "http://a.test/2.html"}));
    web.engine("infoseek")
        .setPage("/Titles?qt=widget&col=WW&sv=IS&ud4=1&nh=100",
                 links({"http://shared.test/x.html", "http://w.test/1.html"}));
    // The first two links are already listed and are dropped. The third differs from the second in
    // the case of one letter and stays, so addresses are compared with their case.
    web.engine("hotbot").setPage(
        "/?SW=web&SM=MC&MT=widget&DC=100",
        links({"http://a.test/1.html", "http://w.test/1.html", "http://W.test/1.html"}));
    // The last of altavista's ten pages has the link, so it is found only if the paging runs to
    // the end. It lands before hotbot's link because the order of asking counts, not the order of
    // these calls.
    web.engine("altavista")
        .setPage("/cgi-bin/query?pg=q&wfmt=c&text=yes&q=widget&stq=91", links({"http://w.test/last.html"}));

    web.bench.search({"acme", "widget"});

    QCOMPARE(
        web.bench.form.results.entries(),
        (QStringList{"acme", "http://a.test/1.html", "http://shared.test/x.html", "http://a.test/2.html",
                     "widget", "http://w.test/1.html", "http://w.test/last.html", "http://W.test/1.html"}));
    // Verifying happens once after both keywords, not once for each. The 32 requests are two
    // passes of 16, as checkNews was not set.
    QCOMPARE(web.bench.verifyCalls, 1);
    QCOMPARE(web.requestCount(), 32);
}

// The candidate list knows its keyword lines: the search marks each one it
// writes, and marks it unanswered when no engine sent anything for it. A
// harvested file link and a keyword holding "http" are told apart by the
// mark, not by their text.
void SessionLoopbackTest::keywordLinesAreMarked()
{
    LoopbackBench web;
    QVERIFY(web.started);
    web.engine("yahoo").setPage("/bin/search?p=acme&n=100", links({"file:///x/", "http://a.test/1.html"}));
    // The path must hold the blanks as %20, as the request does.
    web.engine("yahoo").setPage("/bin/search?p=acme%20http%20tools&n=100", links({"http://a.test/2.html"}));

    web.bench.search({"acme", "acme http tools", "widget"});

    const ListModel& results = web.bench.form.results;
    QCOMPARE(results.entries(), (QStringList{"acme", "file:///x/", "http://a.test/1.html", "acme http tools",
                                             "http://a.test/2.html", "widget"}));
    // "widget" gets no page from any engine, so its line is marked unanswered, while "acme http
    // tools" counts as answered through yahoo's single link.
    const QList<EntryKind> kinds{EntryKind::KeywordLine, EntryKind::Plain, EntryKind::Plain,
                                 EntryKind::KeywordLine, EntryKind::Plain, EntryKind::UnansweredKeywordLine};
    for (int i = 0; i < results.count(); ++i) {
        QCOMPARE(results.kindAt(i), kinds.at(i));
    }
}

void SessionLoopbackTest::stopDuringYahooFetch()
{
    LoopbackBench web;
    QVERIFY(web.started);
    web.engine("infoseek").setPage("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100", links({"http://i.test/"}));
    web.engine("yahoo").setPage("/bin/search?p=acme&n=100", links({"http://y.test/"}));
    web.engine("excite").setPage("/search.gw?search=acme&showSummary=false&perPage=100",
                                 links({"http://e.test/"}));
    // Old content gives the later checks for emptiness something to fail on.
    web.bench.form.listNew.append("stale");
    web.bench.form.listRemovedText.append("stale");
    web.bench.form.textReturned.setText("stale");
    const QString yahoo = web.engine("yahoo").host();
    bool pressedDuringYahoo = false;
    // The button is pressed from inside the running search, while the yahoo address is being
    // fetched. The flag limits it to one press, and it also proves afterwards that the moment was
    // reached at all.
    web.bench.effects.onYield = [&] {
        if (!pressedDuringYahoo && web.log.current.contains(yahoo)) {
            pressedDuringYahoo = true;
            web.bench.session.Command3_Click();
        }
    };

    web.bench.search({"acme"});

    QVERIFY(pressedDuringYahoo);
    // The fetch under way is finished and its link is kept; excite, next in line, is not asked, so
    // its link is missing and two requests remain. The stop also skips the verifying step.
    QCOMPARE(web.bench.form.results.entries(), (QStringList{"acme", "http://i.test/", "http://y.test/"}));
    QVERIFY(web.bench.form.listNew.isEmpty());
    QVERIFY(web.bench.form.listRemovedText.isEmpty());
    QCOMPARE(web.bench.form.textReturned.text(), QString());
    QCOMPARE(web.bench.effects.statusTexts.last(), QStringLiteral("Done processing"));
    QCOMPARE(web.bench.form.killProg.value(), 1);
    QCOMPARE(web.bench.verifyCalls, 0);
    QCOMPARE(web.requestCount(), 2);
}

void SessionLoopbackTest::oneKeywordSearchTakesNetworkTimeOnly()
{
    LoopbackBench web;
    QVERIFY(web.started);
    web.engine("yahoo").setPage("/bin/search?p=acme&n=100",
                                links({"http://y.test/a.html", "http://y.test/b.html"}));
    web.bench.form.checkNews.setValue(1);

    // Started after the servers are up, so that only the search itself is measured.
    QElapsedTimer timer;
    timer.start();
    web.bench.search({"acme"});
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(web.requestCount(), 17);
    QCOMPARE(web.bench.pause.count, 0);
    // The keyword line and yahoo's two links.
    QCOMPARE(web.bench.form.results.count(), 3);
    // Any time-out or sleep would cost a second of its own.
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    qInfo("one keyword, 17 requests: %lld ms", elapsed);
}

QTEST_GUILESS_MAIN(SessionLoopbackTest)
#include "SessionLoopbackTest.moc"
