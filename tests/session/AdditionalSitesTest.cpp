/*
 * Runs whole searches with entries in spiderSites and checks which addresses reach results, level1
 * and level2, and which paths the site's server is asked for. init() starts the servers first and
 * publishes the pages afterwards, because one link on the home page has to carry the address of
 * the running server. Expected addresses are written with a leading B and expanded by withSite()
 * for the same reason. The last test leaves these servers aside and works over pages held in
 * memory.
 */
#include "LoopbackBench.h"
#include "support/memoryweb/MemoryWeb.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// "B" at the start of an entry stands for the site's address.
QStringList withSite(const QStringList& entries, const QString& site)
{
    QStringList out;
    for (const QString& entry : entries) {
        out << (entry.startsWith(QLatin1Char('B')) ? site + entry.mid(1) : entry);
    }
    return out;
}

} // namespace

// The additional sites phase over the real fetcher and SpiderSite. The site
// is one loopback server; its home page links one page absolutely and one
// relatively, the first of those links a deeper page, which links on.
class AdditionalSitesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void depths_data();
    void depths();
    void levelTwoCarriedIntoLaterSession();
    void everyKeywordCrawlsTheSitesAgain();
    void entryHoldingHttpIsLeftUnchanged();

private:
    void serveSite();

    std::unique_ptr<LoopbackBench> m_web;
    // Kept apart from the engines' servers in m_web, so its request log shows the crawl and none
    // of the engine requests.
    std::unique_ptr<LoopbackWeb> m_site;
    QString m_address; // http://127.0.0.1:<port>
};

void AdditionalSitesTest::init()
{
    m_web = std::make_unique<LoopbackBench>();
    m_site = std::make_unique<LoopbackWeb>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs against a
    // server that did not start.
    QVERIFY(m_web->started);
    QVERIFY(m_site->start());
    m_address = m_site->url(QString());
    serveSite();
}

void AdditionalSitesTest::cleanup()
{
    m_web.reset();
    m_site.reset();
}

void AdditionalSitesTest::serveSite()
{
    const QByteArray b = m_address.toLatin1();
    m_site->setPage("/", "<a href=\"" + b + "/one.html\">1</a> <a href=\"two.html\">2</a>");
    // The relative link is joined to the full address of its page, file name included, which is
    // why the deeper page is served as /one.html/deep.html and not as /deep.html.
    m_site->setPage("/one.html", "<a href=\"deep.html\">deep</a>");
    m_site->setPage("/two.html", "no links");
    m_site->setPage("/one.html/deep.html",
                    "<a href=\"" + b +
                        "/one.html/deep.html/end.html\">end</a> <img src=\"x\"><a href=\"x.gif\">");
}

void AdditionalSitesTest::depths_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QStringList>("fetchedPaths");
    QTest::addColumn<int>("pauses");

    const QStringList top{"acme", "B", "B/one.html", "B/two.html"};
    // The links found on the deep page are expected ahead of the deep page itself. The image
    // source "x" is not among them, while the link to x.gif is.
    const QStringList third{"B/one.html/deep.html/end.html", "B/one.html/deep.html/x.gif",
                            "B/one.html/deep.html"};
    const QStringList allPaths{"/", "/one.html", "/two.html", "/one.html/deep.html"};

    QTest::newRow("1") << "1" << top << QStringList{"/"} << 0;
    // Level 2 reads both linked pages and so lists deep.html, but does not fetch it: mid(0, 3)
    // leaves its path out. Level 3 fetches it as well.
    QTest::newRow("2") << "2" << top + QStringList{"B/one.html/deep.html"} << allPaths.mid(0, 3) << 0;
    QTest::newRow("3") << "3" << top + third << allPaths << 0;
    // An empty level gives the same results and requests as level 3, at the price of two pauses.
    QTest::newRow("none chosen: both tests fail and pass") << "" << top + third << allPaths << 2;
}

void AdditionalSitesTest::depths()
{
    QFETCH(QString, level);
    QFETCH(QStringList, results);
    QFETCH(QStringList, fetchedPaths);
    QFETCH(int, pauses);

    MainForm& form = m_web->bench.form;
    form.spiderSites.append(m_site->host()); // a bare host name
    form.spiderLevel.setText(level);

    m_web->bench.search({"acme"});

    QCOMPARE(form.spiderSites.entries(), QStringList{m_address});
    QCOMPARE(form.results.entries(), withSite(results, m_address));
    QCOMPARE(m_site->requestedPaths(), fetchedPaths);
    QCOMPARE(m_web->bench.pause.count, pauses);
    QCOMPARE(form.level1.entries(), withSite({"B/one.html", "B/two.html"}, m_address));
    QCOMPARE(m_web->bench.verifyCalls, 1);
}

void AdditionalSitesTest::levelTwoCarriedIntoLaterSession()
{
    MainForm& form = m_web->bench.form;
    form.spiderSites.append(m_address);
    form.spiderLevel.setText("2");
    m_web->bench.search({"acme"});
    QCOMPARE(form.level2.entries(), withSite({"B/one.html/deep.html"}, m_address));

    // Clearing the log here makes the last check count the second search alone.
    m_site->clearLog();
    form.spiderLevel.setText("1");
    // The button is clicked directly because the keyword from the first search is still in the
    // form.
    m_web->bench.session.Command1_Click();

    // The site's relative link is put into level1 again, untested.
    QCOMPARE(form.level1.entries(), withSite({"B/one.html", "B/two.html", "B/two.html"}, m_address));
    // Neither level list is emptied between searches. deep.html comes out of level2 as the first
    // search left it, though the second fetches nothing but the home page.
    QCOMPARE(
        form.results.entries(),
        withSite({"acme", "B", "B/one.html", "B/two.html", "B/two.html", "B/one.html/deep.html"}, m_address));
    QCOMPARE(m_site->requestedPaths(), QStringList{"/"});
}

void AdditionalSitesTest::everyKeywordCrawlsTheSitesAgain()
{
    MainForm& form = m_web->bench.form;
    form.spiderSites.append(m_address);
    form.spiderLevel.setText("1");

    m_web->bench.search({"acme", "widget"});

    // The second keyword finds level1 already filled by the first, so its block shows two.html
    // twice while one.html appears once.
    QCOMPARE(form.results.entries(), withSite({"acme", "B", "B/one.html", "B/two.html", "widget", "B",
                                               "B/one.html", "B/two.html", "B/two.html"},
                                              m_address));
    QCOMPARE(m_site->requestedPaths(), (QStringList{"/", "/"}));
}

void AdditionalSitesTest::entryHoldingHttpIsLeftUnchanged()
{
    MemoryWeb web;
    SessionBench bench(web);
    bench.form.spiderSites.append("site.test/http-docs");
    bench.form.spiderSites.append("down.test");
    bench.form.spiderLevel.setText("1");
    web.failOn("http://down.test");

    bench.search({"acme"});

    // An entry that contains "http" anywhere gets no prefix, even where the text is part of a
    // path; "down.test" lacks it and is given one.
    QCOMPARE(bench.form.spiderSites.entries(), (QStringList{"site.test/http-docs", "http://down.test"}));
    QCOMPARE(web.fetchCount("site.test/http-docs"), 1);
    QCOMPARE(web.fetchCount("http://down.test"), 1);
    // A site whose fetch fails is still listed under the keyword, and the failure causes no pause.
    QCOMPARE(bench.form.results.entries(), (QStringList{"acme", "site.test/http-docs", "http://down.test"}));
    QCOMPARE(bench.pause.count, 0);
}

QTEST_GUILESS_MAIN(AdditionalSitesTest)
#include "AdditionalSitesTest.moc"
