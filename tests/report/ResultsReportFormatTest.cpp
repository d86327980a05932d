/*
 * Checks the report's HTML byte for byte. A typical test drives a ResultsReport through open,
 * keywordSteps for each keyword, row appends and end, then reads the file back and compares it
 * whole with lines built from the constants and helpers below. The expected markup is spelled out
 * here instead of being taken from the report code, so any change of output, even in an empty
 * line, has to be repeated here. Folders and pause counter are renewed around each test. The last
 * two tests cover where the report goes when no path is given.
 */
#include "ReportFile.h"
#include "core/FailureRule.h"
#include "core/PageListings.h"
#include "report/ResultsReport.h"
#include "support/CountingPause.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QTest>

using namespace qv;
using qv::test::fileBytes;
using qv::test::reportLines;

// Lets ResultGroup be stored in a QVariant, which the data table of oneRow needs for its group
// column. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(qv::ResultGroup)

namespace {

// Body and table are opened together on one line, and the table is closed by the final line of
// each expected report.
const QByteArray firstLine = "<body bgcolor=white><table cellspacing=1>";
const QByteArray spacer = "<tr><td>&nbsp;</td></tr>";
// The four group headings carry no line end of their own. Rows of a group follow their heading on
// the same line, so tests write newHeading + entryRow(...) as one element and a bare heading for a
// group without rows.
const QByteArray newHeading = "<tr><th align=left><font face=Verdana>New This Time:</font></th></tr>";
const QByteArray stillHeading = "<tr><th align=left><font face=Verdana>Still There:</font></th></tr>";
const QByteArray goneHeading = "<tr><th align=left><font face=Verdana>Gone:</font></th></tr>";
const QByteArray returnedHeading = "<tr><th align=left><font face=Verdana>Returned:</font></th></tr>";

// Takes the keyword as it should appear in the file, already escaped. The helper escapes nothing,
// so each test states the expected escaping itself.
QByteArray keywordHeading(const QByteArray& shown)
{
    return "<tr><td bgcolor=#0000CC><font color=white face=Verdana size=+2>Keyword: " + shown +
           "</font></td></tr>";
}

// Target and shown are separate because the two are escaped differently: a space becomes %20 in
// the link but stays a space in the visible text.
QByteArray entryRow(const QByteArray& target, const QByteArray& shown, const QByteArray& text)
{
    // The href value has no quotes around it, so a raw space or > in the target would end the
    // attribute early.
    return "<tr><td bgcolor=#EEEEEE><a href=" + target + ">" + shown + "</a></td></th><tr><td>" + text +
           "</td></tr>";
}

} // namespace

class ResultsReportFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before each test, and for oneRow before each data row, so no report file is
    // carried from one to the next.
    void init()
    {
        m_folders = std::make_unique<test::TestFolders>();
        // The counter is assigned to, not replaced by another object, because m_rule was built
        // from m_pause and lives as long as the test class.
        m_pause = test::CountingPause();
    }

    // Runs after each test, also after a failed one, so a pause is charged to the test during
    // which it happened.
    void cleanup()
    {
        QCOMPARE(m_pause.count, 0); // a writable report never fails a write
        m_folders.reset();
    }

    // With no keyword there are no group headings at all: the opening line, four empty lines and
    // the closing tag make six.
    void emptyReportHoldsSixLines()
    {
        ResultsReport report(path());
        report.open(m_rule);
        report.end(m_rule);
        QCOMPARE(fileBytes(path()), reportLines({firstLine, "", "", "", "", "</table>"}));
    }

    // Each keyword adds seven lines: spacer, keyword heading, an empty line and the four groups.
    // With five lines before and one after, two keywords give 5 + 7 + 7 + 1 = 20. The row appended
    // before the second keywordSteps must stay in the block of A, and groups without rows still
    // get their heading.
    void twoKeywordsOneNewPage()
    {
        ResultsReport report(path());
        report.open(m_rule);
        report.keywordSteps(m_rule, QStringLiteral("A"));
        report.appendEntryRow(ResultGroup::New, QStringLiteral("http://p/"), QStringLiteral("E"));
        report.keywordSteps(m_rule, QStringLiteral("B"));
        report.end(m_rule);

        QCOMPARE(fileBytes(path()), reportLines({firstLine,
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 spacer,
                                                 keywordHeading("A"),
                                                 "",
                                                 newHeading + entryRow("http://p/", "http://p/", "E"),
                                                 stillHeading,
                                                 goneHeading,
                                                 returnedHeading,
                                                 spacer,
                                                 keywordHeading("B"),
                                                 "",
                                                 newHeading,
                                                 stillHeading,
                                                 goneHeading,
                                                 returnedHeading,
                                                 "</table>"}));
    }

    // On the modern web each page's entry is followed by the sources that
    // listed it under its keyword, escaped, or says that none did.
    void modernEntriesNameTheirSources()
    {
        // Declared before the report, which is handed a pointer to it, so that it outlives the
        // report.
        PageListings listings;
        listings.add(QStringLiteral("A"), QStringLiteral("http://p/"), QStringLiteral("<finder>"));
        listings.add(QStringLiteral("A"), QStringLiteral("http://p/"), QStringLiteral("Pages found before"));
        listings.add(QStringLiteral("B"), QStringLiteral("http://q/"), QStringLiteral("finder"));
        ResultsReport report(path());
        // Set before open. The other tests leave it out, and their rows are then followed by no
        // line about sources.
        report.setListings(&listings);
        report.open(m_rule);
        report.keywordSteps(m_rule, QStringLiteral("A"));
        report.appendEntryRow(ResultGroup::New, QStringLiteral("http://p/"), QStringLiteral("E"));
        report.appendEntryRow(ResultGroup::Removed, QStringLiteral("http://q/"), QStringLiteral("G"));
        // The keyword is passed in because the row does not belong to the block being written. It
        // lands in a block of its own after the last keyword's groups, with its text made of
        // keyword and reason: "B: time-out".
        report.appendUncheckedRow(QStringLiteral("http://q/"), QStringLiteral("B"),
                                  QStringLiteral("time-out"));
        report.end(m_rule);

        const QByteArray none = "<tr><td><font size=-1>Listed by no search source this time</font></td></tr>";
        QCOMPARE(fileBytes(path()),
                 reportLines({firstLine, "", "", "", "", spacer, keywordHeading("A"), "",
                              newHeading + entryRow("http://p/", "http://p/", "E") +
                                  "<tr><td><font size=-1>Listed by: &lt;finder&gt;, Pages found "
                                  "before</font></td></tr>",
                              stillHeading, goneHeading + entryRow("http://q/", "http://q/", "G") + none,
                              returnedHeading, spacer,
                              "<tr><th align=left><font face=Verdana>Could Not Be Checked:</font></th></tr>" +
                                  entryRow("http://q/", "http://q/", "B: time-out") +
                                  "<tr><td><font size=-1>Listed by: finder</font></td></tr>",
                              "</table>"}));
    }

    // Rows are appended as Returned, Current, Removed, Current, but the file has the groups in the
    // fixed order New, Still There, Gone, Returned. Within Still There, c1 stays ahead of c2
    // although a Removed row came between them.
    void rowsKeepTheirOrderWithinEachBlock()
    {
        ResultsReport report(path());
        report.open(m_rule);
        report.keywordSteps(m_rule, QStringLiteral("k"));
        report.appendEntryRow(ResultGroup::Returned, QStringLiteral("http://r/"), QStringLiteral("R"));
        report.appendEntryRow(ResultGroup::Current, QStringLiteral("http://c1/"), QStringLiteral("C1"));
        report.appendEntryRow(ResultGroup::Removed, QStringLiteral("http://g/"),
                              QStringLiteral("Word Removed from site"));
        report.appendEntryRow(ResultGroup::Current, QStringLiteral("http://c2/"), QStringLiteral("C2"));
        report.end(m_rule);

        QCOMPARE(fileBytes(path()),
                 reportLines({firstLine, "", "", "", "", spacer, keywordHeading("k"), "", newHeading,
                              stillHeading + entryRow("http://c1/", "http://c1/", "C1") +
                                  entryRow("http://c2/", "http://c2/", "C2"),
                              goneHeading + entryRow("http://g/", "http://g/", "Word Removed from site"),
                              returnedHeading + entryRow("http://r/", "http://r/", "R"), "</table>"}));
    }

    // One keyword with one listed page; the file is compared whole.
    void oneRow_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<ResultGroup>("group");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("heading");
        // The four group lines in file order, New, Still There, Gone and Returned. The lines
        // before and after them are the same for each row and are added by oneRow.
        QTest::addColumn<QByteArrayList>("blocks");

        // In the link the space turns into %20 and the tab into %09, while the visible text keeps
        // both. The angle brackets become entities in both places.
        QTest::newRow("address with < > space and tab")
            << "acme" << ResultGroup::New << "http://h/a b\tc<d>e"
            << "E" << keywordHeading("acme")
            << QByteArrayList{newHeading +
                                  entryRow("http://h/a%20b%09c&lt;d&gt;e", "http://h/a b\tc&lt;d&gt;e", "E"),
                              stillHeading, goneHeading, returnedHeading};
        // The brackets are escaped in the keyword heading too, so a keyword cannot add markup to
        // the page.
        QTest::newRow("keyword holding a script")
            << "file:///<script>alert(1)</script>" << ResultGroup::Current << "http://h/"
            << "x" << keywordHeading("file:///&lt;script&gt;alert(1)&lt;/script&gt;")
            << QByteArrayList{newHeading, stillHeading + entryRow("http://h/", "http://h/", "x"), goneHeading,
                              returnedHeading};
        // Only the angle brackets are turned into entities in these rows. An ampersand or a double
        // quote is written as it is, in the heading as in the link.
        QTest::newRow("keyword with & and quotes unchanged")
            << "Tom & \"Jerry\"" << ResultGroup::New << "http://h/?a=1&b=2"
            << "x" << keywordHeading("Tom & \"Jerry\"")
            << QByteArrayList{newHeading + entryRow("http://h/?a=1&b=2", "http://h/?a=1&b=2", "x"),
                              stillHeading, goneHeading, returnedHeading};
        QTest::newRow("gone row with its note")
            << "acme" << ResultGroup::Removed << "http://h/old"
            << "TM Removed from site" << keywordHeading("acme")
            << QByteArrayList{newHeading, stillHeading,
                              goneHeading + entryRow("http://h/old", "http://h/old", "TM Removed from site"),
                              returnedHeading};
        // A row's text may hold \n or \r\n, so one row can spread over several lines of the file.
        // Neither kind is converted to the other.
        QTest::newRow("excerpt line breaks kept as they are")
            << "acme" << ResultGroup::Returned << "http://h/"
            << "one\ntwo\r\nthree" << keywordHeading("acme")
            << QByteArrayList{newHeading, stillHeading, goneHeading,
                              returnedHeading + entryRow("http://h/", "http://h/", "one\ntwo\r\nthree")};
        // Expected bytes are written as hex escapes, for instance \xc3\xbc for ü, and the address
        // is neither percent-encoded nor changed in its host. The literal for "Grüße" is split
        // before its last letter because e is a hex digit and would otherwise be read as part of
        // \x9f.
        QTest::newRow("non-ASCII written as UTF-8")
            << QString::fromUtf8("Müller €") << ResultGroup::New << QString::fromUtf8("http://é.example/日本")
            << QString::fromUtf8("Grüße") << keywordHeading("M\xc3\xbcller \xe2\x82\xac")
            << QByteArrayList{newHeading + entryRow("http://\xc3\xa9.example/\xe6\x97\xa5\xe6\x9c\xac",
                                                    "http://\xc3\xa9.example/\xe6\x97\xa5\xe6\x9c\xac",
                                                    "Gr\xc3\xbc\xc3\x9f"
                                                    "e"),
                              stillHeading, goneHeading, returnedHeading};
    }

    void oneRow()
    {
        QFETCH(QString, keyword);
        QFETCH(ResultGroup, group);
        QFETCH(QString, address);
        QFETCH(QString, text);
        QFETCH(QByteArray, heading);
        QFETCH(QByteArrayList, blocks);

        ResultsReport report(path());
        report.open(m_rule);
        report.keywordSteps(m_rule, keyword);
        report.appendEntryRow(group, address, text);
        report.end(m_rule);

        // The whole file is compared, so a row that also turned up in a second group would fail
        // the test as well.
        QCOMPARE(fileBytes(path()),
                 reportLines(QByteArrayList{firstLine, "", "", "", "", spacer, heading, ""} + blocks +
                             QByteArrayList{"</table>"}));
    }

    // The old content is far longer than the new report, so a report written over it without
    // truncation would leave a tail of x behind and fail the comparison.
    void openEmptiesAnEarlierReport()
    {
        QFile earlier(path());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(10000, 'x'));
        // Closing flushes the old bytes to disk before the report opens the same path.
        earlier.close();

        ResultsReport report(path());
        report.open(m_rule);
        report.end(m_rule);
        QCOMPARE(fileBytes(path()), reportLines({firstLine, "", "", "", "", "</table>"}));
    }

    void defaultPathFollowsXdgDataHome()
    {
        QCOMPARE(ResultsReport::defaultPath(), m_folders->dataHome() + "/Quorvane/results.html");

        // HOME is saved here and put back before the comparisons, since a failing QCOMPARE returns
        // from the function at once and would leave the changed value to later tests.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", m_folders->work().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
        const QString unset = ResultsReport::defaultPath();
        // A relative XDG_DATA_HOME is treated as if it were unset, so both cases give the path
        // under HOME.
        qputenv("XDG_DATA_HOME", "relative/data");
        const QString relative = ResultsReport::defaultPath();
        qputenv("HOME", home);
        QCOMPARE(unset, m_folders->work() + "/.local/share/Quorvane/results.html");
        QCOMPARE(relative, unset);
    }

    void openCreatesTheMissingFolder()
    {
        // Precondition: if the folder were already there, the test would pass without open having
        // created anything.
        QVERIFY(!QDir(m_folders->dataHome() + "/Quorvane").exists());
        ResultsReport report;
        QCOMPARE(report.path(), ResultsReport::defaultPath());
        report.open(m_rule);
        report.end(m_rule);
        QCOMPARE(fileBytes(ResultsReport::defaultPath()),
                 reportLines({firstLine, "", "", "", "", "</table>"}));
    }

private:
    // Valid only between init and cleanup, while m_folders is set.
    QString path() const { return m_folders->work() + "/results.html"; }

    std::unique_ptr<test::TestFolders> m_folders;
    // Must stay declared before m_rule, whose initialiser uses it: members are built in order of
    // declaration.
    test::CountingPause m_pause;
    FailureRule m_rule{FailureRule::Verification, m_pause};
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(ResultsReportFormatTest)
#include "ResultsReportFormatTest.moc"
