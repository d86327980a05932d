/*
 * Tests the verification pass and the cutting of excerpts: which candidates are fetched, what
 * lands in the lists, and how the pass ends when it is stopped, runs out of memory or loses its
 * list. A pass test sets up the harness, runs verify() with plain strings or verifyLines() with
 * lines marked by kind, and then compares the fetch log, the lists, the records or the report's
 * bytes. Events during the pass are brought in through onFetch, which runs before the page is
 * answered and so in the middle of an entry.
 */
#include "VerifyHarness.h"
#include "verify/Excerpt.h"

#include <QTest>
#include <new>

using namespace qv;
using namespace qv::test;

class VerificationPassTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Match positions count from 1, in UTF-16 units of the unescaped page. The window runs from
    // match - 90 to match + 89, cut at the page's ends, so it covers at most 180 units with the
    // match as the 91st.
    void excerptWindows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("excerpt");
        const QString before(200, QLatin1Char('b'));
        const QString after(200, QLatin1Char('a'));
        // The window cannot start before the page, and the 90 units missing in front are not made
        // up at the end: 3 + 87 = 90 units.
        QTest::newRow("match at the first character")
            << (QStringLiteral("KEY") + after) << 1 << (QStringLiteral("KEY") + after.left(87));
        QTest::newRow("match at 91: exactly 180, the match 91st")
            << (before.left(90) + QStringLiteral("KEY") + after) << 91
            << (before.left(90) + QStringLiteral("KEY") + after.left(87));
        // The window goes from 201 - 90 = 111 to 290, which is the last 90 of the 200 b's, KEY and
        // 87 a's.
        QTest::newRow("deep in a long page") << (before + QStringLiteral("KEY") + after) << 201
                                             << (before.right(90) + QStringLiteral("KEY") + after.left(87));
        QTest::newRow("short page runs to its end")
            << QStringLiteral("xxKEYyy") << 3 << QStringLiteral("xxKEYyy");
        // The position counts the raw text, where "<b>" takes three units, although the result is
        // escaped.
        QTest::newRow("markup escaped")
            << QStringLiteral("<b>KEY</b>") << 4 << QStringLiteral("&lt;b&gt;KEY&lt;/b&gt;");
        // U+1F600 is two UTF-16 units; a window edge between them leaves the pair out.
        const QString pair = QString::fromUtf16(u"\U0001F600");
        // The pair takes units 2 and 3, and the window starts at 93 - 90 = 3, in its middle. The
        // second half is dropped and nothing is added in its place, so 89 + 3 + 87 = 179 units
        // remain.
        QTest::newRow("pair across the window's start")
            << (QStringLiteral("b") + pair + before.left(89) + QStringLiteral("KEY") + after) << 93
            << (before.left(89) + QStringLiteral("KEY") + after.left(87));
        // 90 + 3 + 86 = 179, so unit 180 would be the first half of the pair; the excerpt ends one
        // unit early instead.
        QTest::newRow("pair across the window's end")
            << (before.left(90) + QStringLiteral("KEY") + after.left(86) + pair + after) << 91
            << (before.left(90) + QStringLiteral("KEY") + after.left(86));
        // The pairs fill units 1 to 2 and 179 to 180, wholly inside the window, so both stay and
        // the excerpt has the full 180.
        QTest::newRow("whole pairs at both edges")
            << (pair + before.left(88) + QStringLiteral("KEY") + after.left(85) + pair + after) << 91
            << (pair + before.left(88) + QStringLiteral("KEY") + after.left(85) + pair);
    }

    void excerptWindows()
    {
        QFETCH(QString, page);
        QFETCH(int, match);
        QFETCH(QString, excerpt);
        QCOMPARE(cutExcerpt(page, match), excerpt);
    }

    void theExcerptComesFromTheFirstMatchIgnoringCase()
    {
        VerifyHarness h;
        const QString page = QString(100, QLatin1Char('x')) + QStringLiteral("ACME one, acme two");
        h.web.setPage(QStringLiteral("http://h/"), page);
        h.verify({QStringLiteral("acme"), QStringLiteral("http://h/")});
        // Row 0 is the keyword. "ACME" stands at position 101, so the window starts at 101 - 90 =
        // 11, which is index 10 for mid(). The page ends before 180 units are reached, and mid()
        // stops there.
        QCOMPARE(h.form.listNewText.at(1), page.mid(10, 180));
    }

    void keywordLinesAndExclusions()
    {
        VerifyHarness h;
        h.form.excluded.append(QStringLiteral("partner"));
        h.web.setPage(QStringLiteral("http://h/a"), QStringLiteral("acme"));
        // This page holds the keyword, so only the exclusion can keep it out. The entry "partner"
        // has to match inside the address and in any letter case.
        h.web.setPage(QStringLiteral("http://www.PARTNER.com/a"), QStringLiteral("acme"));
        h.web.setPage(QStringLiteral("HTTP://h/b"), QStringLiteral("www.site.com"));
        h.web.setPage(QStringLiteral("file:///x/"), QStringLiteral("a file www.site.com"));
        h.web.setPage(QStringLiteral("http://h/c"), QStringLiteral("www.site.com again"));
        h.verifyLines({VerifyHarness::keywordLine(QStringLiteral("acme")),
                       VerifyHarness::page(QStringLiteral("http://h/a")),
                       VerifyHarness::page(QStringLiteral("http://www.PARTNER.com/a")),
                       VerifyHarness::keywordLine(QStringLiteral("www.site.com")),
                       VerifyHarness::page(QStringLiteral("HTTP://h/b")),
                       VerifyHarness::page(QStringLiteral("file:///x/")),
                       VerifyHarness::page(QStringLiteral("http://h/c"))});
        // The excluded page is never fetched; a harvested file link is a page
        // like any other, and the pages after it keep their keyword.
        QCOMPARE(h.web.fetched(), (QStringList{QStringLiteral("http://h/a"), QStringLiteral("HTTP://h/b"),
                                               QStringLiteral("file:///x/"), QStringLiteral("http://h/c")}));
        QCOMPARE(h.form.listNew.entries(),
                 (QStringList{QStringLiteral("**** acme:"), QStringLiteral("http://h/a"),
                              QStringLiteral("**** www.site.com:"), QStringLiteral("HTTP://h/b"),
                              QStringLiteral("file:///x/"), QStringLiteral("http://h/c")}));
        // Rows 0 and 2 are keywords, so row 5 is the page that follows the file link.
        QCOMPARE(h.form.listNewText.at(5), QStringLiteral("www.site.com again"));
    }

    // A keyword may hold "http" (a site address typed as a keyword): it is a
    // keyword line because the search wrote it as one, and its pages are
    // checked against it, not against the empty keyword.
    void aKeywordWithHttpIsAKeyword()
    {
        VerifyHarness h;
        h.web.setPage(QStringLiteral("http://h/with"), QStringLiteral("see http://acme.com today"));
        h.web.setPage(QStringLiteral("http://h/without"), QStringLiteral("nothing here"));
        h.verifyLines({VerifyHarness::keywordLine(QStringLiteral("http://acme.com")),
                       VerifyHarness::page(QStringLiteral("http://h/with")),
                       VerifyHarness::page(QStringLiteral("http://h/without"))});
        QCOMPARE(h.web.fetched(),
                 (QStringList{QStringLiteral("http://h/with"), QStringLiteral("http://h/without")}));
        QCOMPARE(h.form.listNew.entries(),
                 (QStringList{QStringLiteral("**** http://acme.com:"), QStringLiteral("http://h/with")}));
        QCOMPARE(h.database.records(Table::Current).size(), 1);
    }

    // A stored list with a gap restores an empty entry; it names no site.
    void anEmptyExclusionExcludesNothing()
    {
        VerifyHarness h;
        h.form.excluded.append(QString());
        h.form.excluded.append(QStringLiteral("partner"));
        h.web.setPage(QStringLiteral("http://h/a"), QStringLiteral("acme"));
        h.verify({QStringLiteral("acme"), QStringLiteral("http://h/a"), QStringLiteral("http://partner/b")});
        // Both addresses matter: h/a is fetched in spite of the empty entry, and partner/b is not,
        // so the entry behind the gap still applies.
        QCOMPARE(h.web.fetched(), QStringList{QStringLiteral("http://h/a")});
        QCOMPARE(h.form.listNew.entries(),
                 (QStringList{QStringLiteral("**** acme:"), QStringLiteral("http://h/a")}));
    }

    // No engine answered the keyword's pass: its stored pages stay in
    // Current; a keyword that was answered has its missing pages walked.
    void anUnansweredKeywordIsNotWalked()
    {
        VerifyHarness h;
        h.database.AddRecord(Table::Current,
                             {QStringLiteral("http://h/old-a"), QStringLiteral("acme"), std::nullopt});
        h.database.AddRecord(Table::Current,
                             {QStringLiteral("http://h/old-b"), QStringLiteral("bolt"), std::nullopt});
        // Neither keyword brings a page, and each has one stored, so the kind of line alone
        // decides which stored page is moved.
        h.verifyLines({VerifyHarness::unanswered(QStringLiteral("acme")),
                       VerifyHarness::keywordLine(QStringLiteral("bolt"))});
        QCOMPARE(h.database.records(Table::Current).size(), 1);
        QCOMPARE(h.database.records(Table::Current).first().URL, QStringLiteral("http://h/old-a"));
        QCOMPARE(h.database.records(Table::Gone).size(), 1);
        QCOMPARE(h.database.records(Table::Gone).first().URL, QStringLiteral("http://h/old-b"));
        // Its section opens as any other.
        QCOMPARE(h.form.listNew.entries(),
                 (QStringList{QStringLiteral("**** acme:"), QStringLiteral("**** bolt:")}));
    }

    void ignoreLinksHidesMentionsInsideMarkup()
    {
        VerifyHarness h;
        const QString page = QStringLiteral("<a href=\"http://acme.example/\">a partner</a> text");
        h.web.setPage(QStringLiteral("http://h/"), page);
        // With IgnoreLinks at 1 the "acme" inside the tag does not count, so the keyword row
        // stands alone. The page is not stored as current either, which is why the second pass can
        // still list it as new.
        h.form.IgnoreLinks.setValue(1);
        h.verify({QStringLiteral("acme"), QStringLiteral("http://h/")});
        QCOMPARE(h.form.listNew.count(), 1);

        h.form.IgnoreLinks.setValue(0);
        h.verify({QStringLiteral("acme"), QStringLiteral("http://h/")});
        QCOMPARE(h.form.listNew.count(), 2);
        QCOMPARE(h.form.listNewText.at(1),
                 QStringLiteral("&lt;a href=\"http://acme.example/\"&gt;a partner&lt;/a&gt; text"));
    }

    void aStopBetweenTwoEntriesEndsTheReportAndKeepsTheHistory()
    {
        VerifyHarness h;
        h.web.setPage(QStringLiteral("http://h/1"), QStringLiteral("acme"));
        h.web.setPage(QStringLiteral("http://h/2"), QStringLiteral("acme"));
        // The flag goes up while h/1 is being fetched, and it takes effect only between entries:
        // h/1 is still checked, listed and stored, while h/2 is not started.
        h.web.onFetch = [&](const QString&) { h.form.killProg.setValue(1); }; // Stop pressed during the fetch
        h.verify({QStringLiteral("acme"), QStringLiteral("http://h/1"), QStringLiteral("http://h/2")});
        h.form.killProg.setValue(0);

        QCOMPARE(h.web.fetched(), QStringList{QStringLiteral("http://h/1")}); // the entry in hand finished
        QCOMPARE(h.form.listNew.entries(),
                 (QStringList{QStringLiteral("**** acme:"), QStringLiteral("http://h/1")}));
        QCOMPARE(h.database.records(Table::Current).size(), 1);
        const QByteArray report = h.reportBytes();
        QVERIFY(
            report.contains("New This Time:</font></th></tr><tr><td bgcolor=#EEEEEE><a href=http://h/1>"));
        QVERIFY(!report.contains("http://h/2"));
        // The report is closed properly after a Stop: the last group has its heading and the table
        // its end.
        QVERIFY(report.endsWith("Returned:</font></th></tr>\r\n</table>\r\n"));
        QCOMPARE(h.form.results.selected(), -1);
    }

    // Memory that runs out in the middle of the pass (injected at the second
    // page's fetch) passes to the search, after the report has been closed
    // with the page verified before it.
    void runningOutOfMemoryClosesTheReport()
    {
        VerifyHarness h;
        h.web.setPage(QStringLiteral("http://h/1"), QStringLiteral("acme"));
        // The first page goes through and the second throws from inside its fetch, so the report
        // has one finished page to show.
        h.web.onFetch = [](const QString& address) {
            if (address == QStringLiteral("http://h/2")) {
                throw std::bad_alloc();
            }
        };
        // The exception has to leave verify() itself; treated like a failed fetch, it would be
        // noted for one page and the pass would go on.
        QVERIFY_THROWS_EXCEPTION(
            std::bad_alloc,
            h.verify({QStringLiteral("acme"), QStringLiteral("http://h/1"), QStringLiteral("http://h/2")}));
        const QByteArray report = h.reportBytes();
        QVERIFY(report.contains("<a href=http://h/1>"));
        QVERIFY(report.endsWith("Returned:</font></th></tr>\r\n</table>\r\n"));
    }

    // Stop pressed during the last pass's crawl is seen before the first
    // entry: the pass touches nothing, the previous search's report included.
    void aStopBeforeTheFirstEntryLeavesThePreviousReport()
    {
        VerifyHarness h;
        h.web.setPage(QStringLiteral("http://h/1"), QStringLiteral("acme"));
        h.verify({QStringLiteral("acme"), QStringLiteral("http://h/1")});
        const QByteArray previous = h.reportBytes();
        QVERIFY(previous.contains("http://h/1"));

        // The lists are cleared by hand so that a row found in them below could only come from the
        // second pass.
        h.form.listNew.clear();
        h.form.listNewText.clear();
        // A pass over an empty list writes the empty report, so there has to be a candidate for
        // Stop to be what keeps the previous one.
        h.form.results.append(QStringLiteral("http://h/2"));
        h.form.killProg.setValue(1);
        VerifyResults(h.context, h.database, h.report, h.historyFailures);

        QCOMPARE(h.reportBytes(), previous);
        // The log still holds the fetch of the first run alone; h/2 was not asked for.
        QCOMPARE(h.web.fetched(), QStringList{QStringLiteral("http://h/1")});
        QVERIFY(h.form.listNew.isEmpty());
        QCOMPARE(h.database.records(Table::Current).size(), 1);
    }

    // New Session pressed during a fetch empties the candidate list under the
    // pass: it ends as if the list were done, with a whole report.
    void aCandidateListEmptiedDuringThePassEndsIt()
    {
        VerifyHarness h;
        h.web.setPage(QStringLiteral("http://h/1"), QStringLiteral("acme"));
        // The row of h/1 disappears while its fetch is under way, yet the page is still listed
        // below. The pass therefore must not depend on the list for the address in hand, and has
        // to notice the shorter list before it takes the next entry.
        h.web.onFetch = [&](const QString&) { h.form.results.clear(); };
        h.verify({QStringLiteral("acme"), QStringLiteral("http://h/1"), QStringLiteral("http://h/2")});
        QCOMPARE(h.web.fetched(), QStringList{QStringLiteral("http://h/1")});
        QCOMPARE(h.form.listNew.entries(),
                 (QStringList{QStringLiteral("**** acme:"), QStringLiteral("http://h/1")}));
        QVERIFY(h.reportBytes().endsWith("</table>\r\n"));
    }

    void anEmptyCandidateListWritesTheEmptyReport()
    {
        VerifyHarness h;
        h.verify({});
        // The frame of the report is written even with nothing to put in it, and no group heading
        // appears.
        QCOMPARE(h.reportBytes(),
                 QByteArray("<body bgcolor=white><table cellspacing=1>\r\n\r\n\r\n\r\n\r\n</table>\r\n"));
        QCOMPARE(h.pause.count, 1); // the share of an entry over no entries
    }

    void progress_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<float>("last");
        QTest::addColumn<int>("refused");
        // Each entry moves the bar by 100 / entries, so four steps of 25 end exactly at 100.
        QTest::newRow("4 entries end at 100") << 4 << 100.0f << 0;
        // The rounded steps would add up to slightly more than 100, so the ninth is refused and
        // the bar stays at eight steps, 800 / 9 or about 88.9. The refusal shows as one pause.
        QTest::newRow("9: the last step would pass 100") << 9 << float(800.0 / 9) << 1;
        // A last value of 0 means that none is compared: the row checks the one refusal and the
        // upper limit.
        QTest::newRow("11: likewise") << 11 << 0.0f << 1;
        QTest::newRow("10 entries") << 10 << 100.0f << 0;
    }

    void progress()
    {
        QFETCH(int, entries);
        QFETCH(float, last);
        QFETCH(int, refused);
        VerifyHarness h;
        QStringList candidates;
        for (int i = 0; i < entries; ++i) {
            // Keywords without pages are enough, since the bar moves with each entry and not with
            // each fetch.
            candidates << QStringLiteral("keyword %1").arg(i);
        }
        h.verify(candidates);
        QCOMPARE(h.pause.count, refused);
        if (last > 0.0f) {
            // The bar's value is a sum of rounded float steps, so it is compared with a tolerance.
            QVERIFY2(qAbs(h.form.ProgressBar.value() - last) < 0.001f,
                     qPrintable(QString::number(h.form.ProgressBar.value())));
        }
        QVERIFY(h.form.ProgressBar.value() <= 100.0f);
    }
};

QTEST_GUILESS_MAIN(VerificationPassTest)
#include "VerificationPassTest.moc"
