/*
 * Pins down how NextQuotedLink walks a page and how ListContains compares. A scan looks for the
 * token from a 1-based position, ignoring letter case, then takes the text between the next two
 * double quotes. Scan position, value end and value come back through reference arguments, and
 * passing the same variables again gives the following link. The table-driven tests get their rows
 * from the _data() partner; the others build their own page or list.
 */
#include "harvest/LinkScan.h"

#include "core/ListModel.h"

#include <QTest>

using namespace qv;

class LinkScanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A slash is added unless the last four or the last five characters begin with a dot. A value
    // shorter than that is taken whole, so its first character decides.
    void trailingSlashRule_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("returned");

        QTest::newRow("directory") << "http://h/dir"
                                   << "http://h/dir/";
        QTest::newRow("ends with slash") << "http://h/dir/"
                                         << "http://h/dir/";
        // The last five characters are ".html", which begin with a dot, so the value stays as it
        // is.
        QTest::newRow("fifth-last is a dot") << "http://h/page.html"
                                             << "http://h/page.html";
        QTest::newRow("fourth-last is a dot") << "http://h/page.htm"
                                              << "http://h/page.htm";
        QTest::newRow("three-letter domain") << "http://www.host.com"
                                             << "http://www.host.com";
        // The last four characters are "t.de" and the last five "st.de"; neither begins with a
        // dot, so a two-letter domain gets the slash that ".com" does not.
        QTest::newRow("two-letter domain") << "http://www.host.de"
                                           << "http://www.host.de/";
        QTest::newRow("query") << "http://h/cgi?q=12"
                               << "http://h/cgi?q=12/";
        QTest::newRow("dot third-last") << "http://h/a.js"
                                        << "http://h/a.js/";
        QTest::newRow("dot last") << "http://h/a."
                                  << "http://h/a./";
        QTest::newRow("dot sixth-last") << "http://h/a.bcdef"
                                        << "http://h/a.bcdef/";
        // An empty value has no dot to find and becomes "/", so a value taken is never empty.
        QTest::newRow("empty") << ""
                               << "/";
        QTest::newRow("one dot") << "."
                                 << ".";
        QTest::newRow("one letter") << "a"
                                    << "a/";
        // With three characters, both the last four and the last five are the whole ".ab", which
        // begins with a dot; "a.b" below begins with a letter and gets the slash.
        QTest::newRow("short, first is a dot") << ".ab"
                                               << ".ab";
        QTest::newRow("short, dot second") << "a.b"
                                           << "a.b/";
        QTest::newRow("four, dot first") << ".abc"
                                         << ".abc";
        QTest::newRow("four, dot second") << "a.bc"
                                          << "a.bc/";
        QTest::newRow("five, dot first") << ".abcd"
                                         << ".abcd";
        QTest::newRow("five, dot second") << "a.bcd"
                                          << "a.bcd";
        QTest::newRow("five, dot third") << "ab.cd"
                                         << "ab.cd/";
        // The dot is one place too far left: the last five characters are "abcde".
        QTest::newRow("six, dot first") << ".abcde"
                                        << ".abcde/";
    }

    void trailingSlashRule()
    {
        QFETCH(QString, found);
        QFETCH(QString, returned);
        const QString page = QStringLiteral("<a href=\"") + found + QStringLiteral("\">");
        // Positions count from 1, so this searches the whole page.
        qsizetype scanPosition = 1;
        qsizetype valueEnd = 0;
        QString value;
        QVERIFY(NextQuotedLink(QStringLiteral("href"), page, scanPosition, valueEnd, value));
        QCOMPARE(value, returned);
    }

    void positionsAndOutputs_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("scanPosition");
        QTest::addColumn<int>("valueEnd");
        QTest::addColumn<QString>("value");

        // Outputs start as scan position `start`, value end 99 and value "before".
        QTest::newRow("value taken") << "<a href=\"x.html\">" << 1 << true << 10 << 15 << "x.html";
        QTest::newRow("token in capitals") << "<A HREF=\"x.html\">" << 1 << true << 10 << 15 << "x.html";
        QTest::newRow("token in mixed case") << "<a hReF=\"x.html\">" << 1 << true << 10 << 15 << "x.html";
        // The token need not be a whole word: "href" matches the start of "hreflang", and the
        // language code is returned as a link.
        QTest::newRow("token inside a word") << "<link hreflang=\"en\">" << 1 << true << 17 << 18 << "en/";
        // Single quotes do not delimit a value. The scan runs on to the next double quote, at 24,
        // and returns the title instead.
        QTest::newRow("single-quoted value")
            << "<a href='a.html' title=\"t.htm\">" << 1 << true << 25 << 29 << "t.htm";
        // The value end is the last character of the value, so for an empty value it lies one
        // before the scan position: 6 against 7.
        QTest::newRow("adjacent quotes") << "href=\"\"" << 1 << true << 7 << 6 << "/";
        // The first token starts at 1, before the start of 2, so the second one, at 14, is found;
        // its value fills 20 to 24.
        QTest::newRow("search starts at the scan position")
            << "href=\"a.htm\" href=\"b.htm\"" << 2 << true << 20 << 24 << "b.htm";
        // A missing token sets the scan position to 0 and leaves the other two outputs alone. A
        // caller must therefore stop on false and not search on from that position.
        QTest::newRow("no token") << "<a name=\"x.html\">" << 1 << false << 0 << 99 << "before";
        QTest::newRow("token only before the scan position")
            << "href=\"a.htm\" x" << 3 << false << 0 << 99 << "before";
        QTest::newRow("start past the end") << "href=\"a.htm\"" << 40 << false << 0 << 99 << "before";
        // The token is found but no quote follows: the scan position becomes 1, a not-found 0 plus
        // the step past the quote.
        QTest::newRow("no opening quote") << "<a href=x.html>" << 1 << false << 1 << 99 << "before";
        // The scan position has already moved past the opening quote when the closing one is
        // missed; the value end becomes -1, a not-found 0 less one, and the value is untouched.
        QTest::newRow("no closing quote") << "<a href=\"x.html>" << 1 << false << 10 << -1 << "before";
        QTest::newRow("empty page") << "" << 1 << false << 0 << 99 << "before";
    }

    void positionsAndOutputs()
    {
        QFETCH(QString, page);
        QFETCH(int, start);
        qsizetype scanPosition = start;
        qsizetype valueEnd = 99;
        QString value = QStringLiteral("before");

        const bool taken = NextQuotedLink(QStringLiteral("href"), page, scanPosition, valueEnd, value);

        QTEST(taken, "taken");
        QTEST(int(scanPosition), "scanPosition");
        QTEST(int(valueEnd), "valueEnd");
        QTEST(value, "value");
    }

    // The next search starts just after the opening quote, so a token inside
    // a value is found, and its "value" is whatever stands between the next
    // two quotes.
    void nextSearchStartsInsideTheValueTaken()
    {
        // The first value starts at 10 and itself holds a token at 20.
        const QString page = QStringLiteral("<a href=\"http://h/?href=1\">x</a> \"y.htm\"");
        qsizetype scanPosition = 1;
        qsizetype valueEnd = 0;
        QString value;
        QVERIFY(NextQuotedLink(QStringLiteral("href"), page, scanPosition, valueEnd, value));
        QCOMPARE(value, QStringLiteral("http://h/?href=1/"));
        QCOMPARE(scanPosition, 10);

        // From 10 the token at 20 is found. The next quote is the one that closed the first value,
        // at 26, so the new value runs from 27 to the space at 33, before the quote at 34.
        QVERIFY(NextQuotedLink(QStringLiteral("href"), page, scanPosition, valueEnd, value));
        QCOMPARE(value, QStringLiteral(">x</a> /"));
        QCOMPARE(scanPosition, 27);
        QCOMPARE(valueEnd, 33);

        QVERIFY(!NextQuotedLink(QStringLiteral("href"), page, scanPosition, valueEnd, value));
        QCOMPARE(scanPosition, 0);
    }

    // Positions are 32-bit: a page longer than 65,536 characters is read to its end.
    void positionsBeyondSixteenBits()
    {
        // The token follows the 70,000 filler characters at 70,001 and the quote is at 70,006, so
        // the eight characters of "far.html" fill 70,007 to 70,014.
        const QString filler(70000, QLatin1Char('x'));
        const QString page = filler + QStringLiteral("href=\"far.html\"");
        qsizetype scanPosition = 1;
        qsizetype valueEnd = 0;
        QString value;
        QVERIFY(NextQuotedLink(QStringLiteral("href"), page, scanPosition, valueEnd, value));
        QCOMPARE(scanPosition, 70007);
        QCOMPARE(valueEnd, 70014);
        QCOMPARE(value, QStringLiteral("far.html"));
    }

    // Letter case, a trailing space and a mere prefix each make an entry different. The
    // harvesters' duplicate tests depend on this.
    void listContainsComparesExactly()
    {
        ListModel list(QStringLiteral("results"));
        list.append(QStringLiteral("Acme Widgets"));
        list.append(QStringLiteral("http://h/a.html"));

        QVERIFY(ListContains(list, QStringLiteral("Acme Widgets")));
        QVERIFY(ListContains(list, QStringLiteral("http://h/a.html")));
        QVERIFY(!ListContains(list, QStringLiteral("acme widgets")));
        QVERIFY(!ListContains(list, QStringLiteral("http://h/A.html")));
        QVERIFY(!ListContains(list, QStringLiteral("http://h/a.html ")));
        QVERIFY(!ListContains(list, QStringLiteral("http://h/a")));
        // An empty list does not contain even the empty string.
        QVERIFY(!ListContains(ListModel(QStringLiteral("empty")), QString()));
    }
};

QTEST_GUILESS_MAIN(LinkScanTest)
#include "LinkScanTest.moc"
