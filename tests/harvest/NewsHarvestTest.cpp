/*
 * Checks which links HarvestNewsLinks takes from a newsgroup result page and what it does to the
 * results list and the screen. Each test sets up a HarvestFixture, gives its in-memory web a page
 * of anchors or a failure for Query, runs the harvest, and compares the list entries and recorded
 * repaints. An article has to be on the host registered as "dejanews", and its address is compared
 * with the list only after the trailing-slash rule has been applied.
 */
#include "HarvestFixture.h"
#include "core/StepFailure.h"
#include "harvest/Harvesters.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

const QString Query = QStringLiteral("http://news.example/dnquery.xp?QRY=acme");
// Passed as the text that bars a link. Only the row "holds the filter text" contains it.
const QString NoLinkHoldsThis = QStringLiteral("dshgsddsgsdgsdfgsdfgsdfg");

} // namespace

class NewsHarvestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One link on the result page of the newsgroup search served at
    // "news.example", with "news.example" also excluded.
    void oneLink_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QStringList>("appended");

        const QStringList none;
        QTest::newRow("article") << "http://news.example/getdoc.xp?AN=1"
                                 << QStringList{"http://news.example/getdoc.xp?AN=1/"};
        // Host and path match whatever their letter case, and the entry keeps the letters of the
        // link.
        QTest::newRow("article path in other letters")
            << "http://NEWS.Example/GetDoc.XP?AN=2" << QStringList{"http://NEWS.Example/GetDoc.XP?AN=2/"};
        // ".txt" puts a dot fourth from the end, so no slash is added.
        QTest::newRow("article of the file scheme") << "file://news.example/getdoc.xp?AN=3.txt"
                                                    << QStringList{"file://news.example/getdoc.xp?AN=3.txt"};
        QTest::newRow("search form") << "http://news.example/dnquery.xp?QRY=acme&ST=PS" << none;
        QTest::newRow("help page") << "http://news.example/help/help.html" << none;
        QTest::newRow("article path on another host") << "http://mirror.example/getdoc.xp?AN=4" << none;
        QTest::newRow("default host, now replaced") << "http://search.dejanews.com/getdoc.xp?AN=5" << none;
        // Unlike host and path, the scheme must be in small letters.
        QTest::newRow("scheme in capitals") << "HTTP://news.example/getdoc.xp?AN=6" << none;
        QTest::newRow("https") << "https://news.example/getdoc.xp?AN=7" << none;
        QTest::newRow("relative") << "getdoc.xp?AN=8" << none;
        QTest::newRow("holds the filter text")
            << "http://news.example/getdoc.xp?AN=9&x=dshgsddsgsdgsdfgsdfgsdfg" << none;
        // The link becomes "...AN=old/" before the comparison and so equals the entry already in
        // the list.
        QTest::newRow("duplicate") << "http://news.example/getdoc.xp?AN=old" << none;
        QTest::newRow("duplicate but for letter case")
            << "http://news.example/getdoc.xp?AN=OLD" << QStringList{"http://news.example/getdoc.xp?AN=OLD/"};
    }

    void oneLink()
    {
        QFETCH(QString, href);
        QFETCH(QStringList, appended);
        HarvestFixture f;
        f.hosts.setHost(QStringLiteral("dejanews"), QStringLiteral("news.example"));
        // The article rows still append, which shows that the news harvest does not consult the
        // excluded list.
        f.form.excluded.append(QStringLiteral("news.example"));
        const QStringList before{"acme", "http://news.example/getdoc.xp?AN=old/"};
        f.fill(f.form.results, before);
        f.web.setPage(Query, HarvestFixture::anchors({href}));

        const QString returned = HarvestNewsLinks(f.context, Query, NoLinkHoldsThis);

        QVERIFY(returned.isEmpty());
        QCOMPARE(f.form.results.entries(), before + appended);
        // A refused link causes no repaint, so the rows with nothing appended expect 0.
        QCOMPARE(f.repaintsOf("results"), appended.size());
    }

    void repaintAfterEveryAppend()
    {
        HarvestFixture f;
        const QString article = QStringLiteral("http://search.dejanews.com/getdoc.xp?AN=%1");
        // The second copy of article 1 is refused because the first is already in the list, and
        // the other host is refused too: four links give two entries and two repaints. No host is
        // set, so the default one applies.
        f.web.setPage(Query, HarvestFixture::anchors({article.arg(1), article.arg(1),
                                                      "http://elsewhere/a.html", article.arg(2)}));

        HarvestNewsLinks(f.context, Query, NoLinkHoldsThis);

        QCOMPARE(f.form.results.entries(), (QStringList{article.arg(1) + '/', article.arg(2) + '/'}));
        QCOMPARE(f.effects.lines, QStringList(2, QStringLiteral("repaint:results")));
    }

    void fullListSkipsLaterLinks()
    {
        HarvestFixture f;
        // One place is left: article 1 takes it and article 2 is dropped without a failure.
        HarvestFixture::fillUpTo(f.form.results, 1);
        const QString article = QStringLiteral("http://search.dejanews.com/getdoc.xp?AN=%1");
        f.web.setPage(Query, HarvestFixture::anchors({article.arg(1), article.arg(2)}));

        HarvestNewsLinks(f.context, Query, NoLinkHoldsThis);

        QCOMPARE(f.form.results.count(), ListModel::MaxEntries);
        QCOMPARE(f.form.results.entries().last(), article.arg(1) + '/');
    }

    void fetchFailurePassesToTheCaller()
    {
        HarvestFixture f;
        f.web.failOn(Query);

        // The macro passes only if a StepFailure, or a type derived from it, leaves the call. The
        // checks below show that nothing was appended or repainted before.
        QVERIFY_THROWS_EXCEPTION(StepFailure, HarvestNewsLinks(f.context, Query, NoLinkHoldsThis));

        QVERIFY(f.form.results.isEmpty());
        QVERIFY(f.effects.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(NewsHarvestTest)
#include "NewsHarvestTest.moc"
