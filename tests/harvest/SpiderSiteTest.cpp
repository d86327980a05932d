#include "HarvestFixture.h"
#include "core/StepFailure.h"
#include "harvest/Harvesters.h"
#include "harvest/HrefLinks.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

class SpiderSiteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneLink_data()
    {
        QTest::addColumn<QString>("pageAddress");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QStringList>("appended");

        const QStringList none;
        QTest::newRow("absolute into the page address")
            << "http://h/"
            << "http://h/about.html" << QStringList{"http://h/about.html"};
        // The page address is matched without regard to letter case, and the entry keeps the
        // link's own letters.
        QTest::newRow("absolute, page address in other letters")
            << "http://H.com"
            << "http://h.com/x.html" << QStringList{"http://h.com/x.html"};
        QTest::newRow("absolute, leaves the page address") << "http://h/"
                                                           << "http://x/other.html" << none;
        QTest::newRow("relative, page address ends with slash")
            << "http://h/"
            << "about.html" << QStringList{"http://h//about.html"};
        QTest::newRow("relative directory") << "http://h"
                                            << "docs" << QStringList{"http://h/docs/"};
        QTest::newRow("root-relative") << "http://h"
                                       << "/img/logo.gif" << QStringList{"http://h//img/logo.gif"};
        // The whole page address is the prefix, not its directory, so the file name stays in the
        // middle of the result.
        QTest::newRow("relative to a page") << "http://h/dir/page.html"
                                            << "pic.gif" << QStringList{"http://h/dir/page.html/pic.gif"};
        QTest::newRow("absolute into a page's address")
            << "http://h/dir/page.html"
            << "http://h/dir/page.html#top" << QStringList{"http://h/dir/page.html#top/"};
        QTest::newRow("absolute beside a page's address") << "http://h/dir/page.html"
                                                          << "http://h/dir/b.html" << none;
        // Other schemes hold no "http", so they pass as relative values and get the prefix.
        QTest::newRow("mailto") << "http://h"
                                << "mailto:someone" << QStringList{"http://h/mailto:someone/"};
        QTest::newRow("ftp") << "http://h"
                             << "ftp://f/a.zip" << QStringList{"http://h/ftp://f/a.zip"};
        QTest::newRow("file outside the page address")
            << "http://h"
            << "file:///c:/a.html" << QStringList{"http://h/file:///c:/a.html"};
        QTest::newRow("https") << "http://h"
                               << "https://x/" << none;
        QTest::newRow("https into the site") << "http://h"
                                             << "https://h/a.html" << none;
        // In capitals the value is neither taken as absolute, though its host matches, nor
        // prefixed as relative.
        QTest::newRow("scheme in capitals") << "http://h"
                                            << "HTTP://h/a.html" << none;
        // The letters "http" anywhere in the value are enough to stop it from being treated as
        // relative.
        QTest::newRow("http inside a relative link") << "http://h"
                                                     << "go.cgi?u=http-x" << none;
        QTest::newRow("empty value") << "http://h"
                                     << "" << QStringList{"http://h//"};
        QTest::newRow("names an engine") << "http://h"
                                         << "http://h/yahoo.html" << QStringList{"http://h/yahoo.html"};
        // One character over MaxLinkLength is refused, before any prefix is counted.
        QTest::newRow("relative, longer than any address")
            << "http://h" << QString(MaxLinkLength + 1, u'a') << none;
        QTest::newRow("names an excluded site")
            << "http://h"
            << "http://h/friend.com.html" << QStringList{"http://h/friend.com.html"};
    }

    void oneLink()
    {
        QFETCH(QString, pageAddress);
        QFETCH(QString, href);
        QFETCH(QStringList, appended);
        HarvestFixture f;
        // The last row still expects its link, so the spider does not apply the excluded list.
        f.form.excluded.append(QStringLiteral("friend.com"));
        f.web.setPage(pageAddress, HarvestFixture::anchors({href}));

        const QString returned = SpiderSite(f.context, pageAddress, f.form.level1);

        QVERIFY(returned.isEmpty());
        QCOMPARE(f.form.level1.entries(), appended);
        // Entries go only to the list passed in, not to the results list as well.
        QVERIFY(f.form.results.isEmpty());
    }

    void onlyAbsoluteLinksAreTestedForDuplicates()
    {
        HarvestFixture f;
        f.form.level2.append(QStringLiteral("http://h/a.html"));
        f.web.setPage(QStringLiteral("http://h"),
                      HarvestFixture::anchors(
                          {"http://h/a.html", "a.html", "http://h/b.html", "a.html", "http://h/b.html"}));

        SpiderSite(f.context, QStringLiteral("http://h"), f.form.level2);

        QCOMPARE(f.form.level2.entries(),
                 (QStringList{"http://h/a.html", "http://h/a.html", "http://h/b.html", "http://h/a.html"}));
    }

    void labelAfterTheFetchAndOneRepaintAtTheEnd()
    {
        HarvestFixture f;
        const QString address = QStringLiteral("http://h/start.html");
        f.web.setPage(address, HarvestFixture::anchors({"a.html", "b.html", "http://h/start.html/c.html"}));
        // The placeholder makes the isEmpty() check below fail if onFetch never runs.
        QStringList linesDuringFetch{QStringLiteral("not fetched")};
        f.web.onFetch = [&](const QString&) { linesDuringFetch = f.effects.lines; };

        SpiderSite(f.context, address, f.form.results);

        QVERIFY(linesDuringFetch.isEmpty());
        // Three entries but a single repaint, unlike the news harvest, which repaints after every
        // append.
        QCOMPARE(f.effects.lines, (QStringList{"label:Spidering http://h/start.html", "repaint:results"}));
        QCOMPARE(f.form.results.count(), 3);
    }

    void pageWithoutLinksStillShowsLabelAndRepaint()
    {
        HarvestFixture f;
        // No page is registered for this address; the fetch does not throw, so the spider runs
        // through to its repaint.
        SpiderSite(f.context, QStringLiteral("http://gone/"), f.form.level1);

        QCOMPARE(f.effects.lines, (QStringList{"label:Spidering http://gone/", "repaint:level1"}));
        QCOMPARE(f.web.fetched(), QStringList{"http://gone/"});
        QVERIFY(f.form.level1.isEmpty());
    }

    void fetchFailurePassesToTheCallerBeforeTheLabel()
    {
        HarvestFixture f;
        f.web.failOn(QStringLiteral("http://down/"));

        QVERIFY_THROWS_EXCEPTION(StepFailure,
                                 SpiderSite(f.context, QStringLiteral("http://down/"), f.form.level1));

        // Since the label is shown only after the fetch, a failing fetch leaves no effect at all.
        QVERIFY(f.effects.lines.isEmpty());
        QVERIFY(f.form.level1.isEmpty());
    }

    void fullTargetSkipsLaterLinks()
    {
        HarvestFixture f;
        HarvestFixture::fillUpTo(f.form.level1, 1);
        // "a.html" takes the last place. The absolute and the relative link after it are both
        // skipped without a failure, and the closing repaint still happens.
        f.web.setPage(QStringLiteral("http://h"),
                      HarvestFixture::anchors({"a.html", "http://h/b.html", "c.html"}));

        SpiderSite(f.context, QStringLiteral("http://h"), f.form.level1);

        QCOMPARE(f.form.level1.count(), ListModel::MaxEntries);
        QCOMPARE(f.form.level1.entries().last(), QStringLiteral("http://h/a.html"));
        QCOMPARE(f.repaintsOf("level1"), 1);
    }
};

QTEST_GUILESS_MAIN(SpiderSiteTest)
#include "SpiderSiteTest.moc"
