/*
 * Runs whole searches inside the test process and compares the program's lists, warnings, exit
 * status and stored records, and the requests a loopback web received, with what is expected.
 * search() is the common path: it restores a new Program, writes the settings, fills the form,
 * presses Start Search, saves, and returns the run still alive for inspection. Two searches within
 * one test share the folders, so the second starts from the history the first saved; init and
 * cleanup keep the rows apart.
 */
#include "app/Program.h"
#include "core/ListCommands.h"
#include "settings/WebAccessSettings.h"
#include "sources/PagesFoundBefore.h"
#include "sources/StoredSources.h"
#include "support/RecordingEffects.h"
#include "support/TestFolders.h"
#include "support/httpweb/HttpLoopbackWeb.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>

using namespace qv;
using namespace qv::test;

// Both types are used as columns of test data, which QTest carries in a QVariant.
Q_DECLARE_METATYPE(qv::SourceKind)
Q_DECLARE_METATYPE(qv::test::HttpAnswer)

namespace {

const QString Keyword = QStringLiteral("acme");
const QString SourceName = QStringLiteral("finder");

struct SourceRow
{
    SourceKind kind;
    QString path; // the template's path, with {query}
};

} // namespace

// Whole searches on the modern web in one process, through Program as the
// window and the headless run use it, against an HTTP/1.1 loopback web:
// the search sources, what counts as no answer, and robots.txt.
class ModernSearchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<HttpLoopbackWeb> m_web;
    quint16 m_port = 0;

    QString url(const QString& path) const { return loopbackUrl(QStringLiteral("http"), m_port, path); }

    // One search, as a run of its own: restore, settings written through
    // the store as the dialogs write them, Start Search, save.
    struct Run
    {
        // The program is built on these effects, so they are declared first: members are made in
        // this order and destroyed in the reverse one.
        RecordingEffects effects;
        Program program{effects};
    };

    // The search is over when Command1_Click returns, so the caller gets a finished run. It is
    // held by pointer because its program refers to the effects beside it, and moving a Run would
    // leave that reference behind.
    std::unique_ptr<Run> search(const SearchSources& sources, const QStringList& sites = {},
                                bool pagesFoundBefore = true,
                                const std::function<void(Run&)>& beforeStart = {})
    {
        auto run = std::make_unique<Run>();
        Program& program = run->program;
        program.restore(nullptr);
        saveWebAccess(program.store(), WebAccessSettings{true, {}, 0});
        saveSearchSources(program.store(), sources);
        savePagesFoundBefore(program.store(), pagesFoundBefore);
        MainForm& form = program.form();
        // Keywords restored from an earlier save are kept; the default goes in only when there are
        // none. aFixedFeedJoinsThePassesItServes relies on this to search for two keywords.
        if (form.trademarks.isEmpty()) {
            form.trademarks.append(Keyword);
        }
        form.timeOutAdjustSlider.setValue(1);
        // Sites restored from an earlier run of the same test are cleared, so that only those
        // passed in are crawled; with none, the level is left empty as well.
        ClearList(form.spiderSites);
        for (const QString& site : sites) {
            form.spiderSites.append(site);
        }
        form.spiderLevel.setText(sites.isEmpty() ? QString() : QStringLiteral("2"));
        // The last moment before the start: settings and form are already in place, so the hook
        // can still change them or attach itself to the effects.
        if (beforeStart) {
            beforeStart(*run);
        }
        program.Command1_Click();
        // Saved so that a later search in the same folders finds this one's history and keywords.
        program.save(nullptr);
        return run;
    }

    SearchSource source(SourceKind kind, const QString& path, bool enabled = true) const
    {
        // Sources made here share one name, which the tests look for in the warnings and in the
        // "Searching finder for acme" label.
        return SearchSource{SourceName, kind, url(path), enabled};
    }

    static QStringList pagesOf(const ListModel& list)
    {
        QStringList pages = list.entries();
        // Entries that begin with "**** " are not addresses and are dropped; the pages keep the
        // order of the list.
        pages.removeIf([](const QString& entry) { return entry.startsWith(QStringLiteral("**** ")); });
        return pages;
    }

    static QStringList storedUrls(Program& program, Table table)
    {
        QStringList urls;
        for (const Record& record : program.database().records(table)) {
            urls << record.URL;
        }
        return urls;
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<HttpLoopbackWeb>();
        m_port = m_web->listenPlain();
        QVERIFY(m_port);
        // p1 has the word only as "Acme", so the tests that expect it among the new pages also
        // rely on a match that ignores case.
        m_web->setPage(QStringLiteral("/p1.html"), "<html><b>Acme</b> widgets</html>");
        m_web->setPage(QStringLiteral("/p2.html"), "<html>made by acme</html>");
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    void sourcesOfEachKindFeedTheCandidates_data()
    {
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("answerTemplate"); // %1 and %2: the addresses of p1 and p2

        // The tag link would be a candidate if the tag were not dropped; it
        // stays on the loopback address.
        QTest::newRow("results page")
            << SourceKind::ResultsPage << QByteArray("text/html")
            << QStringLiteral("<a href=\"%1\">one</a><a href=\"http://127.0.0.1:1/finder/help\">help</a>"
                              "<a href=\"%2\">two</a><a href=\"%1\">again</a>");
        // The result without an address must be skipped, as must the null address in the general
        // JSON row, where p2 comes after it and still has to be taken.
        QTest::newRow("SearXNG JSON") << SourceKind::SearxngJson << QByteArray("application/json")
                                      << QStringLiteral("{\"query\":\"acme\",\"results\":[{\"url\":\"%1\"},"
                                                        "{\"url\":\"%2\"},{\"title\":\"no url\"}]}");
        QTest::newRow("Atom feed, alert links unwrapped")
            << SourceKind::Feed << QByteArray("application/atom+xml")
            << QStringLiteral(
                   "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title>"
                   "<entry><link href=\"http://127.0.0.1:1/url?sa=t&amp;url=%1\"/></entry>"
                   "<entry><link href=\"%2\"/></entry></feed>");
        QTest::newRow("general JSON at the row's paths")
            << SourceKind::Json << QByteArray("application/json")
            << QStringLiteral("{\"hits\":[{\"url\":\"%1\"},{\"url\":null},{\"url\":\"%2\"}]}");
        QTest::newRow("results page, redirect links unwrapped")
            << SourceKind::ResultsPage << QByteArray("text/html")
            << QStringLiteral("<a href=\"/l/?uddg=%1&amp;rut=1\">one</a><a href=\"%2\">two</a>");
    }

    void sourcesOfEachKindFeedTheCandidates()
    {
        QFETCH(SourceKind, kind);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, answerTemplate);
        const QString p1 = url(QStringLiteral("/p1.html"));
        const QString p2 = url(QStringLiteral("/p2.html"));
        const QString encodedP1 = QString::fromLatin1(QUrl::toPercentEncoding(p1));
        // An address placed right after "=" is a parameter's value and must be percent-encoded,
        // with ":" as %3A and "/" as %2F. A plain link has a quotation mark between "=" and "%1",
        // so it does not match.
        const bool wrapped = answerTemplate.contains(QStringLiteral("=%1"));
        // Both values go in with one call, which replaces the markers in a single pass. With two
        // calls, the "%2F" of an encoded p1 would be taken for the marker %2.
        const QString answer = answerTemplate.arg(wrapped ? encodedP1 : p1, p2);
        m_web->setPage(QStringLiteral("/ask?q=acme"), answer.toUtf8(), contentType);

        SearchSource asked = source(kind, QStringLiteral("/ask?q={query}"));
        // These paths lead to the "hits" list and the "url" field of the general JSON row. They
        // are set for the other kinds too, whose answers have no "hits".
        asked.listPath = QStringLiteral("hits");
        asked.addressPath = QStringLiteral("url");
        const auto run = search({asked});
        Program& program = run->program;
        QVERIFY2(program.searchWarnings().isEmpty(), qPrintable(program.searchWarnings().join(u'\n')));
        // The keyword heads its candidates, which follow in the answer's order; p1 appears once
        // although the first results page links it twice.
        QCOMPARE(program.form().results.entries(), (QStringList{Keyword, p1, p2}));
        QVERIFY(run->effects.textsAfter(QStringLiteral("label:"))
                    .contains(QStringLiteral("Searching finder for acme")));
        QVERIFY(m_web->requests().constFirst().startsWith("GET /ask?q=acme HTTP/1.1"));
        QCOMPARE(pagesOf(program.form().listNew), (QStringList{p1, p2}));
        QCOMPARE(storedUrls(program, Table::Current), (QStringList{p1, p2}));
        QCOMPARE(program.exitStatus(), ExitStatus::Ran);
        QVERIFY(program.uncheckedPages().isEmpty());
        // A wrapping address among the requests would mean that a redirect link was followed
        // instead of being unwrapped.
        for (const QByteArray& request : m_web->requests()) {
            QVERIFY2(!request.contains("/url?") && !request.contains("/l/?"), request.constData());
        }
    }

    // An alert's feed has one address and no query: it is fetched once per
    // search, and its links join the passes of the keyword it serves.
    void aFixedFeedJoinsThePassesItServes_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QStringList>("results");

        const QString p1 = QStringLiteral("/p1.html");
        const QString p2 = QStringLiteral("/p2.html");
        // A link already among the candidates is not taken again.
        QTest::newRow("every keyword") << "" << QStringList{"acme", p1, "widgetco", p2};
        // The served keyword is matched without regard to case. p2 comes before p1 because finder
        // stands before Alerts in the list of sources.
        QTest::newRow("the second keyword") << "WidgetCo" << QStringList{"acme", "widgetco", p2, p1};
        // A feed whose keyword is not searched is not fetched at all, and a warning names that
        // keyword.
        QTest::newRow("a keyword not searched") << "other" << QStringList{"acme", "widgetco", p2};
    }
    void aFixedFeedJoinsThePassesItServes()
    {
        QFETCH(QString, served);
        QFETCH(QStringList, results);
        m_web->setPage(
            QStringLiteral("/alerts/feeds/17/42"),
            QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Alert</title>"
                           "<item><link>%1</link></item></channel></rss>")
                .arg(url(QStringLiteral("/p1.html")))
                .toUtf8(),
            "application/rss+xml");
        m_web->setPage(QStringLiteral("/ask?q=widgetco"),
                       "{\"results\":[{\"url\":\"" + url(QStringLiteral("/p2.html")).toUtf8() + "\"}]}");
        SearchSource alerts = source(SourceKind::Feed, QStringLiteral("/alerts/feeds/17/42"));
        alerts.name = QStringLiteral("Alerts");
        alerts.keyword = served;
        SearchSource finder = source(SourceKind::SearxngJson, QStringLiteral("/ask?q={query}"));
        finder.keyword = QStringLiteral("widgetco");

        // This first run searches nothing: it only saves the two keywords. It is destroyed before
        // search() makes another program on the same folders, which then restores them.
        auto run = std::make_unique<Run>();
        run->program.restore(nullptr);
        run->program.form().trademarks.append(QStringLiteral("acme"));
        run->program.form().trademarks.append(QStringLiteral("widgetco"));
        run->program.save(nullptr);
        run.reset();
        run = search({finder, alerts});

        QStringList shown;
        for (const QString& entry : run->program.form().results.entries()) {
            // Cuts off the scheme, host and port, since the port is known only at run time, so
            // that an entry compares with a plain path; the keyword entries pass unchanged.
            shown << (entry.startsWith(url(QString())) ? entry.mid(url(QString()).size()) : entry);
        }
        QCOMPARE(shown, results);
        int feedFetches = 0;
        for (const QByteArray& request : m_web->requests()) {
            feedFetches += request.startsWith("GET /alerts/feeds/17/42 ") ? 1 : 0;
            // finder serves widgetco only, so a request for acme would mean that its keyword was
            // ignored.
            QVERIFY2(!request.startsWith("GET /ask?q=acme "), request.constData());
        }
        QCOMPARE(feedFetches, served == u"other" ? 0 : 1);
        const QString warnings = run->program.searchWarnings().join(u'\n');
        QCOMPARE(
            warnings.contains(QStringLiteral("Alerts serves the keyword \"other\", which is not among the "
                                             "keywords searched")),
            served == u"other");
    }

    // p2 is stored from a first search; the second one's source does not
    // list it. Only an answer that was read walks p2 to Gone (with "Pages
    // found before" off, which would list p2 again). In a body, {p1} and
    // {p2} stand for the pages' addresses, and the answer is cut short (its
    // Content-Length for the whole) where <!--cut--> stands.
    void aSourceAnswerThatCannotBeReadIsNoAnswer_data()
    {
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("warning");

        QTest::newRow("JSON read, without p2: p2 is gone")
            << SourceKind::SearxngJson << 200 << QByteArray("{\"results\":[]}") << true << QString();
        QTest::newRow("results page read, without p2: p2 is gone")
            << SourceKind::ResultsPage << 200 << QByteArray("<html>no results</html>") << true << QString();
        QTest::newRow("JSON source answering with a web page")
            << SourceKind::SearxngJson << 200 << QByteArray("<!DOCTYPE html><html><body>Too many requests")
            << false << QStringLiteral("finder");
        QTest::newRow("malformed JSON") << SourceKind::SearxngJson << 200 << QByteArray("{\"results\":[")
                                        << false << QStringLiteral("finder");
        QTest::newRow("malformed feed") << SourceKind::Feed << 200 << QByteArray("<feed><entry></feed>")
                                        << false << QStringLiteral("finder");
        // The body is a readable results page with a link in it; the status alone makes it no
        // answer.
        QTest::newRow("results page with status 503")
            << SourceKind::ResultsPage << 503 << QByteArray("<a href=\"http://127.0.0.1:1/x\">x</a>") << false
            << QStringLiteral("finder");
        QTest::newRow("results page with status 404")
            << SourceKind::ResultsPage << 404 << QByteArray("not here") << false << QStringLiteral("404");
        const QString cutShort = QStringLiteral("could not be fetched");
        // In the rows cut short, the link to p1 has arrived whole and the one to p2 has not, so
        // the part received would yield a candidate if it were read.
        QTest::newRow("results page cut short")
            << SourceKind::ResultsPage << 200
            << QByteArray("<html><a href=\"{p1}\">one</a><!--cut-->" + QByteArray(200, ' ') +
                          "<a href=\"{p2}\">two</a></html>")
            << false << cutShort;
        QTest::newRow("SearXNG JSON cut short")
            << SourceKind::SearxngJson << 200
            << QByteArray("{\"results\":[{\"url\":\"{p1}\"},<!--cut-->{\"url\":\"{p2}\"}]}") << false
            << cutShort;
        QTest::newRow("feed cut short")
            << SourceKind::Feed << 200
            << QByteArray("<rss version=\"2.0\"><channel><item><link>{p1}</link></item><!--cut-->"
                          "<item><link>{p2}</link></item></channel></rss>")
            << false << cutShort;
    }

    void aSourceAnswerThatCannotBeReadIsNoAnswer()
    {
        QFETCH(SourceKind, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, answered);
        QFETCH(QString, warning);
        const QString p2 = url(QStringLiteral("/p2.html"));
        const QByteArray first = kind == SourceKind::ResultsPage
                                     ? "<a href=\"" + p2.toUtf8() + "\">two</a>"
                                     : "{\"results\":[{\"url\":\"" + p2.toUtf8() + "\"}]}";
        m_web->setPage(QStringLiteral("/ask?q=acme"), first);
        const SearchSources sources{source(kind, QStringLiteral("/ask?q={query}"))};
        // The first answer built above is JSON, which is no feed. The first search therefore reads
        // a results page to get p2 stored, and the feed is asked only in the second.
        if (kind == SourceKind::Feed) {
            SearchSources firstSources{source(SourceKind::ResultsPage, QStringLiteral("/ask?q={query}"))};
            m_web->setPage(QStringLiteral("/ask?q=acme"), "<a href=\"" + p2.toUtf8() + "\">two</a>");
            QCOMPARE(storedUrls(search(firstSources, {}, false)->program, Table::Current), QStringList{p2});
        } else {
            QCOMPARE(storedUrls(search(sources, {}, false)->program, Table::Current), QStringList{p2});
        }

        HttpAnswer second;
        second.status = status;
        second.reason = status == 200 ? "OK" : "Failed";
        second.body = QByteArray(body)
                          .replace("{p1}", url(QStringLiteral("/p1.html")).toUtf8())
                          .replace("{p2}", p2.toUtf8());
        const QByteArray cutMark = "<!--cut-->";
        // The mark's position is the number of bytes sent before the close: "ab", the mark and
        // "cd" give 2, and the body becomes "abcd". It is taken after the addresses are filled in,
        // since they change the length, and before the mark is removed. Without a mark indexOf
        // gives -1, and the answer goes out whole.
        second.cutAfter = second.body.indexOf(cutMark);
        second.body.replace(cutMark, {});
        m_web->setAnswer(QStringLiteral("/ask?q=acme"), second);
        const auto run = search(sources, {}, false);
        Program& program = run->program;
        // An answer that was read and lists nothing moves p2 from Current to Gone. Without an
        // answer p2 stays where it was, for nothing was learned about it.
        QCOMPARE(storedUrls(program, Table::Current).isEmpty(), answered);
        QCOMPARE(storedUrls(program, Table::Gone).isEmpty(), !answered);
        QCOMPARE(program.exitStatus(), answered ? ExitStatus::Ran : ExitStatus::NothingAnswered);
        if (!answered) {
            const QString said = program.searchWarnings().join(u'\n');
            QVERIFY2(said.contains(warning), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("No search source answered at all")), qPrintable(said));
        }
    }

    void aSearchWithNoSourceTurnedOnSaysSoAndSearchesNothing()
    {
        // The source is in the list but turned off, which must count the same as having none.
        const auto run = search({source(SourceKind::SearxngJson, QStringLiteral("/ask?q={query}"), false)});
        Program& program = run->program;
        QCOMPARE(program.exitStatus(), ExitStatus::NothingAnswered);
        QCOMPARE(program.searchWarnings().size(), 1);
        QVERIFY(
            program.searchWarnings().constFirst().contains(QStringLiteral("no search source is turned on")));
        QVERIFY(m_web->requests().isEmpty());
        QVERIFY(program.form().results.isEmpty());
    }

    // The additional sites are searched without a source: the crawl runs,
    // and the search says what it did not do, with status 0.
    void aSearchWithSitesButNoSourceCrawlsThem()
    {
        m_web->setPage(QStringLiteral("/"), "<a href=\"p1.html\">one</a>");
        const auto run = search({source(SourceKind::SearxngJson, QStringLiteral("/ask?q={query}"), false)},
                                {url(QStringLiteral("/"))});
        Program& program = run->program;
        QCOMPARE(program.exitStatus(), ExitStatus::Ran);
        QCOMPARE(program.searchWarnings(),
                 QStringList{"No search source is turned on (Tools > Search Sources...): only the additional "
                             "sites were crawled, and the pages found before checked."});
        // The crawl's address for a link on "/" has two slashes, "//p1.html" for "p1.html". The
        // robots.txt rules of the next test are written with two slashes to match.
        QVERIFY(pagesOf(program.form().listNew).contains(url(QStringLiteral("//p1.html"))));
        for (const QByteArray& request : m_web->requests()) {
            QVERIFY2(!request.startsWith("GET /ask"), request.constData());
        }
    }

    void theCrawlHonoursRobotsTxt_data()
    {
        QTest::addColumn<HttpAnswer>("robots");
        QTest::addColumn<QStringList>("kept"); // paths of the crawl in results

        // The program has a group of its own here, so the * group does not count: "//private"
        // stays allowed and "//closed" does not.
        HttpAnswer disallowing;
        disallowing.body =
            "User-agent: *\nDisallow: //private\n\nUser-agent: Quorvane/1.0\nDisallow: //closed\n";
        QTest::newRow("our agent's group")
            << disallowing << QStringList{"/", "//open.html", "//private.html"};
        // No group names the program, and the one for "other" is not its own, so "//open" stays
        // allowed and only "//private" is closed.
        HttpAnswer forAll;
        forAll.body = "User-agent: other\nDisallow: //open\n\nUser-agent: *\nDisallow: //private\n";
        QTest::newRow("the * group") << forAll << QStringList{"/", "//open.html", "//closed.html"};
        HttpAnswer missing;
        missing.status = 404;
        missing.reason = "Not Found";
        QTest::newRow("no robots.txt allows all")
            << missing << QStringList{"/", "//open.html", "//private.html", "//closed.html"};
        // The body forbids the whole site, so this row shows that the body of a failed answer is
        // not taken for rules.
        HttpAnswer failing;
        failing.status = 500;
        failing.reason = "Internal Server Error";
        failing.body = "User-agent: *\nDisallow: /\n";
        QTest::newRow("a robots.txt that fails allows all")
            << failing << QStringList{"/", "//open.html", "//private.html", "//closed.html"};
        // The start page itself falls under the rule, so not even "/" is kept.
        HttpAnswer everything;
        everything.body = "User-agent: *\nDisallow: /\n";
        QTest::newRow("the whole site closed") << everything << QStringList{};
    }

    void theCrawlHonoursRobotsTxt()
    {
        QFETCH(HttpAnswer, robots);
        QFETCH(QStringList, kept);
        m_web->setAnswer(QStringLiteral("/robots.txt"), robots);
        m_web->setPage(
            QStringLiteral("/"),
            "<a href=\"open.html\">o</a><a href=\"private.html\">p</a><a href=\"closed.html\">c</a>");
        // The source answers, but without a link, so whatever follows the keyword in the results
        // came from the crawl.
        m_web->setPage(QStringLiteral("/ask?q=acme"), "<html>nothing found</html>");
        const auto run = search({source(SourceKind::ResultsPage, QStringLiteral("/ask?q={query}"))},
                                {url(QStringLiteral("/"))});
        QStringList crawled;
        for (const QString& entry : run->program.form().results.entries().mid(1)) {
            crawled << entry.mid(url(QString()).size());
        }
        // Both lists are sorted, because the test is about which pages are kept and not about
        // their order.
        crawled.sort();
        kept.sort();
        QCOMPARE(crawled, kept);
        // One fetch has to serve all the links of the site, also when the file is missing or
        // fails.
        int robotsFetches = 0;
        for (const QByteArray& request : m_web->requests()) {
            robotsFetches += request.startsWith("GET /robots.txt ") ? 1 : 0;
        }
        QCOMPARE(robotsFetches, 1);
    }

    // Weighing long links against a hostile robots.txt takes a while with
    // no fetch in between; a Stop pressed once the site's page is in is
    // heard before the next link, not after the last.
    void aStopIsHeardWhileLinksAreWeighed()
    {
        QByteArray robots = "User-agent: *\n";
        // No rule matches, since each needs a "b" after its number and the links go on with
        // ".html", so a matcher searches in vain. At one step a character, 3000 rules on 60000
        // characters for 30 links come to 5.4 billion steps.
        for (int rule = 0; rule < 3000; ++rule) {
            robots += "Disallow: /*a" + QByteArray::number(rule) + "b\n";
        }
        HttpAnswer hostile;
        hostile.body = robots;
        m_web->setAnswer(QStringLiteral("/robots.txt"), hostile);
        QByteArray links;
        for (int link = 0; link < 30; ++link) {
            links += "<a href=\"" + QByteArray(60000, 'a') + QByteArray::number(link) + ".html\">x</a>";
        }
        m_web->setPage(QStringLiteral("/"), links);
        m_web->setPage(QStringLiteral("/ask?q=acme"), "<html>nothing found</html>");
        bool pressed = false;
        const auto pressStopOnceThePageIsIn = [&](Run& run) {
            // The search runs on the test's own thread, so this hook is where the test gets its
            // turn to press Stop. The flag keeps it to one press and later proves that the moment
            // came.
            run.effects.onYield = [&] {
                const bool weighing =
                    run.effects.lines.filter(QStringLiteral("label:Spidering http")).size() > 0;
                if (weighing && !pressed) {
                    pressed = true;
                    run.program.Command3_Click();
                }
            };
        };
        QElapsedTimer searching;
        searching.start();
        const auto run = search({source(SourceKind::ResultsPage, QStringLiteral("/ask?q={query}"))},
                                {url(QStringLiteral("/"))}, true, pressStopOnceThePageIsIn);
        QVERIFY(pressed);
        // This bound is what fails when the stop is heard only after the remaining links.
        QVERIFY2(searching.elapsed() < 6000, qPrintable(QString::number(searching.elapsed())));
        for (const QString& entry : run->program.form().results.entries()) {
            // A link's address is longer than 60000 characters and the keyword far shorter, so the
            // length alone tells them apart.
            QVERIFY2(entry.size() < 60000, "a link weighed after the stop was kept");
        }
    }
};

QTEST_GUILESS_MAIN(ModernSearchTest)
#include "ModernSearchTest.moc"
