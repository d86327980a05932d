/*
 * Checks which links HarvestEngineLinks takes from a search engine's result page and in what form
 * they join the results list. Each test sets up a fixture, gives it a page or a failure for one
 * query address, calls the harvester with an engine tag and compares the list afterwards. Pages
 * come from the fixture's web, and the fixture also records repaints and fetched addresses, so
 * side effects can be checked as well. Together the cases fix where letter case counts: it does
 * for schemes and duplicates, but not for engine tags and excluded sites.
 */
#include "HarvestFixture.h"
#include "core/StepFailure.h"
#include "harvest/Harvesters.h"
#include "harvest/HrefLinks.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The page is stored and fetched under this address in every test; the engine is chosen by the tag
// passed beside it.
const QString Query = QStringLiteral("http://search.yahoo.com/bin/search?p=acme");

// An address of exactly `length` characters.
QString addressOfLength(qsizetype length)
{
    // The head has 9 characters and the tail 5, so a length of 100 gets 86 letters between them.
    // Lengths below 14 cannot be met.
    const QString head = QStringLiteral("http://h/");
    const QString tail = QStringLiteral(".html");
    return head + QString(length - head.size() - tail.size(), u'a') + tail;
}

} // namespace

class EngineHarvestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One link on a result page for the engine "yahoo", with `results`
    // holding a keyword line and one address, and "Friend.com" excluded.
    void oneLink_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QStringList>("appended");

        const QStringList none;
        QTest::newRow("http page") << "http://h/a.html" << QStringList{"http://h/a.html"};
        // The last part has no dot and is completed with a slash, unlike "a.html".
        QTest::newRow("http directory gets a slash") << "http://h/dir" << QStringList{"http://h/dir/"};
        QTest::newRow("file") << "file:///c:/docs/a.html" << QStringList{"file:///c:/docs/a.html"};
        // Schemes are matched in small letters only, so the same address in capitals is dropped.
        QTest::newRow("scheme in capitals") << "HTTP://h/a.html" << none;
        QTest::newRow("scheme in mixed case") << "Http://h/a.html" << none;
        QTest::newRow("file in capitals") << "FILE:///c:/a.html" << none;
        QTest::newRow("https") << "https://h/a.html" << none;
        QTest::newRow("mailto") << "mailto:someone@h.com" << none;
        QTest::newRow("ftp") << "ftp://h/pub/a.zip" << none;
        QTest::newRow("news") << "news:comp.lang.misc" << none;
        QTest::newRow("relative") << "a.html" << none;
        QTest::newRow("root-relative") << "/cgi-bin/go?u=http://h/a.html" << none;
        // The tag drops a link wherever it occurs in the address, be it host, path or query, and
        // in any letter case.
        QTest::newRow("engine tag in host") << "http://www.yahoo.com/a.html" << none;
        QTest::newRow("engine tag in other letters") << "http://h/YaHoO/a.html" << none;
        QTest::newRow("engine tag in a foreign site's query") << "http://h/q?from=yahoo" << none;
        QTest::newRow("excluded in host, other letters") << "http://www.FRIEND.com/a.html" << none;
        QTest::newRow("excluded in path") << "http://h/links/friend.com.html" << none;
        QTest::newRow("excluded in query") << "http://h/q?site=friend.COM" << none;
        QTest::newRow("duplicate") << "http://h/old.html" << none;
        // Duplicates are compared with letter case, so this one is appended although old.html is
        // listed.
        QTest::newRow("duplicate but for letter case")
            << "http://h/OLD.html" << QStringList{"http://h/OLD.html"};
        QTest::newRow("duplicate after the slash rule") << "http://h/known" << none;
        // Keyword lines share the list with addresses, so a link with the same text as one counts
        // as a duplicate.
        QTest::newRow("equal to a keyword line") << "http://acme.com" << none;
        QTest::newRow("keyword line in other letters") << "http://ACME.com" << QStringList{"http://ACME.com"};
        // The limit itself is still allowed; one character more, in the next row, is dropped.
        QTest::newRow("as long as a link may be")
            << addressOfLength(MaxLinkLength) << QStringList{addressOfLength(MaxLinkLength)};
        QTest::newRow("longer than any address") << addressOfLength(MaxLinkLength + 1) << none;
    }

    void oneLink()
    {
        QFETCH(QString, href);
        QFETCH(QStringList, appended);
        HarvestFixture f;
        const QStringList before{"http://acme.com", "http://h/old.html", "http://h/known/"};
        f.fill(f.form.results, before);
        f.form.excluded.append(QStringLiteral("Friend.com"));
        f.web.setPage(Query, HarvestFixture::anchors({href}));

        const QString returned = HarvestEngineLinks(f.context, Query, QStringLiteral("yahoo"));

        QVERIFY(returned.isEmpty());
        // Earlier entries keep their place and a new link goes to the end.
        QCOMPARE(f.form.results.entries(), before + appended);
        // One repaint for a link that was appended, none for one that was dropped.
        QCOMPARE(f.repaintsOf("results"), appended.size());
        // Only the result page is fetched; the link found on it is not followed.
        QCOMPARE(f.web.fetched(), QStringList{Query});
    }

    void excludedSitesMatchAnyEntry()
    {
        HarvestFixture f;
        // The page has one link for each of these entries, so a check of just the first or last
        // entry would let one through. The link to keep stands between excluded ones, which shows
        // that a dropped link does not end the scan.
        f.fill(f.form.excluded, {"one.com", "two.com", "three.com"});
        f.web.setPage(Query, HarvestFixture::anchors({"http://one.com/a.html", "http://x/three.com.htm",
                                                      "http://kept.com/a.html", "http://two.com/"}));

        HarvestEngineLinks(f.context, Query, QStringLiteral("lycos"));

        QCOMPARE(f.form.results.entries(), QStringList{"http://kept.com/a.html"});
    }

    void linksOfOnePageAppendedOnceInPageOrder()
    {
        HarvestFixture f;
        f.web.setPage(Query,
                      HarvestFixture::anchors({"http://h/b.html", "http://h/dir", "http://h/a.html",
                                               "http://h/dir/", "http://h/b.html", "http://h/A.html"}));

        HarvestEngineLinks(f.context, Query, QStringLiteral("excite"));

        QCOMPARE(f.form.results.entries(),
                 (QStringList{"http://h/b.html", "http://h/dir/", "http://h/a.html", "http://h/A.html"}));
        QCOMPARE(f.effects.lines, QStringList(4, QStringLiteral("repaint:results")));
    }

    void hrefFoundWhereverItStands()
    {
        HarvestFixture f;
        // The scan looks for the letters href in any case and takes what lies between the next two
        // double quotes, without parsing tags. Thus hreflang and plain prose yield links, the
        // single-quoted value is passed over for the title, and the bare one for the quoted text
        // after it.
        const QString page =
            QStringLiteral("<A HREF=\"http://h/1.html\">1</A> <a Href=\"http://h/2.html\">2</a>\n"
                           "<link hreflang=\"http://h/3.html\">\n"
                           "<p>Put the address in the href, like \"http://h/4.html\".</p>\n"
                           "<a href='http://h/single.html' title=\"http://h/title.html\">s</a>\n"
                           "<a href=http://h/bare.html>bare</a> and <b>\"http://h/later.html\"</b>");
        f.web.setPage(Query, page);

        HarvestEngineLinks(f.context, Query, QStringLiteral("hotbot"));

        QCOMPARE(f.form.results.entries(),
                 (QStringList{"http://h/1.html", "http://h/2.html", "http://h/3.html", "http://h/4.html",
                              "http://h/title.html", "http://h/later.html"}));
    }

    // A link taken between adjacent quotes is "/": it is dropped as relative
    // and the scan goes on.
    void emptyValueDoesNotEndTheScan()
    {
        HarvestFixture f;
        f.web.setPage(Query, QStringLiteral("<a href=\"\">x</a><a href=\"http://h/after.html\">y</a>"));

        HarvestEngineLinks(f.context, Query, QStringLiteral("infoseek"));

        QCOMPARE(f.form.results.entries(), QStringList{"http://h/after.html"});
    }

    void pagesWithFewOrNoLinks_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("appended");
        QTest::newRow("nothing arrived") << QString() << QStringList{};
        // Quoted text alone gives nothing; an href has to come before it.
        QTest::newRow("no href") << "<html><body>Nothing found for \"acme\".</body></html>" << QStringList{};
        QTest::newRow("no quote after href") << "<a href=http://h/a.html>a</a>" << QStringList{};
        // A value without its closing quote is not taken, while the complete link before it stays.
        QTest::newRow("cut off inside a value")
            << "<a href=\"http://h/a.html\">a</a><a href=\"http://h/b" << QStringList{"http://h/a.html"};
    }

    void pagesWithFewOrNoLinks()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, appended);
        HarvestFixture f;
        f.web.setPage(Query, page);

        HarvestEngineLinks(f.context, Query, QStringLiteral("webcrawler"));

        QCOMPARE(f.form.results.entries(), appended);
    }

    void fullListSkipsLaterLinks()
    {
        HarvestFixture f;
        // Leaves room for one more entry, so the first of the three links fits and the other two
        // do not.
        HarvestFixture::fillUpTo(f.form.results, 1);
        f.web.setPage(Query,
                      HarvestFixture::anchors({"http://h/1.html", "http://h/2.html", "http://h/3.html"}));

        HarvestEngineLinks(f.context, Query, QStringLiteral("altavista"));

        QCOMPARE(f.form.results.count(), ListModel::MaxEntries);
        QCOMPARE(f.form.results.entries().last(), QStringLiteral("http://h/1.html"));
        QVERIFY(!f.form.results.contains(QStringLiteral("http://h/3.html")));
        // Each append is a step of its own and the repaint after it the next one.
        QCOMPARE(f.repaintsOf("results"), 3);
        QCOMPARE(f.pause.count, 0);
    }

    void fetchFailurePassesToTheCaller()
    {
        HarvestFixture f;
        // An entry from before the call, to show that a failed fetch leaves the list as it was.
        f.form.results.append(QStringLiteral("acme"));
        f.web.failOn(Query);

        QVERIFY_THROWS_EXCEPTION(StepFailure, HarvestEngineLinks(f.context, Query, QStringLiteral("yahoo")));

        QCOMPARE(f.form.results.entries(), QStringList{"acme"});
        // The failure comes before any repaint.
        QVERIFY(f.effects.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(EngineHarvestTest)
#include "EngineHarvestTest.moc"
