#include "ReportFile.h"
#include "core/FailureRule.h"
#include "report/ResultsReport.h"
#include "support/CountingPause.h"
#include "support/SmallDisk.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <cstring>

using namespace qv;

namespace {

// Line writes of one pass over two keywords: open writes line 1; each
// keyword line writes four blocks, the spacer and the heading with its empty
// line; the end writes four blocks and the closing line.
constexpr int linesOfTwoKeywords = 1 + 6 + 6 + 5;

void writeTwoKeywords(ResultsReport& report, FailureRule& rule)
{
    report.open(rule);
    report.keywordSteps(rule, QStringLiteral("A"));
    report.appendEntryRow(ResultGroup::New, QStringLiteral("http://p/"), QStringLiteral("E"));
    report.appendEntryRow(ResultGroup::Removed, QStringLiteral("http://q/"),
                          QStringLiteral("TM Removed from site"));
    report.keywordSteps(rule, QStringLiteral("B"));
    report.end(rule);
}

} // namespace

class ResultsReportFailureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLineOfAnUnwritableReportFailsOnce_data()
    {
        QTest::addColumn<QString>("place");   // relative to a fresh work folder
        QTest::addColumn<QString>("blocker"); // made a plain file first, when not empty
        QTest::newRow("path is a folder") << "results.html/"
                                          << "";
        QTest::newRow("folder cannot be made") << "plain/Quorvane/results.html"
                                               << "plain";
    }

    void everyLineOfAnUnwritableReportFailsOnce()
    {
        QFETCH(QString, place);
        QFETCH(QString, blocker);
        test::TestFolders folders;
        QDir work(folders.work());
        if (place.endsWith(u'/')) {
            place.chop(1);
            QVERIFY(work.mkpath(place));
        }
        if (!blocker.isEmpty()) {
            QFile plain(work.filePath(blocker));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }

        test::CountingPause pause;
        FailureRule rule(FailureRule::Verification, pause);
        ResultsReport report(work.filePath(place));
        writeTwoKeywords(report, rule);

        QCOMPARE(pause.count, linesOfTwoKeywords);
        QCOMPARE(rule.failureCount(), linesOfTwoKeywords);
        QVERIFY(rule.failureFlag());
        QVERIFY(!QFileInfo(work.filePath(place)).isFile());
    }

    void onlyARegularFileIsWritten_data()
    {
        QTest::addColumn<QString>("target"); // what the report's place is, or links to
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("problem"); // "" when written
        QTest::newRow("device") << "/dev/full" << false << "not a regular file";
        QTest::newRow("link to a device") << "/dev/null" << true << "not a regular file";
        QTest::newRow("link to a regular file") << "kept.html" << true << "";
    }

    // A device (or a link to one) is refused at the open, so every line
    // fails under the rule; a link to a regular file is followed.
    void onlyARegularFileIsWritten()
    {
        QFETCH(QString, target);
        QFETCH(bool, throughLink);
        QFETCH(QString, problem);
        if (!QFileInfo::exists(target) && target.startsWith(u'/')) {
            QSKIP("that device is missing here");
        }
        test::TestFolders folders;
        const QString place = throughLink ? folders.work() + QStringLiteral("/results.html") : target;
        if (throughLink) {
            QVERIFY(QFile::link(target, place));
        }
        test::CountingPause pause;
        FailureRule rule(FailureRule::Verification, pause);
        ResultsReport report(place);
        writeTwoKeywords(report, rule);

        QCOMPARE(report.writeProblem(), problem);
        QCOMPARE(pause.count, problem.isEmpty() ? 0 : linesOfTwoKeywords);
        if (problem.isEmpty()) {
            QVERIFY(test::fileBytes(folders.work() + QLatin1Char('/') + target).endsWith("</table>\r\n"));
        }
    }

    void aFullDiskIsNamedAsSuch_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::newRow("no room at all") << qint64(0);
        // A line that only partly fits: the write comes back short.
        QTest::newRow("room for part of a line") << qint64(4096);
    }

    // A disk that fills while the report is written: the lines that do not
    // fit fail, and the reason is the system's, not "Unknown error".
    void aFullDiskIsNamedAsSuch()
    {
        QFETCH(qint64, free);
        test::TestFolders folders;
        const test::SmallDisk disk(folders.work() + QStringLiteral("/disk"), 64 * 1024);
        if (!disk.mounted()) {
            QSKIP(qPrintable(disk.reason()));
        }
        QVERIFY(disk.fill(free));
        test::CountingPause pause;
        FailureRule rule(FailureRule::Verification, pause);
        ResultsReport report(folders.work() + QStringLiteral("/disk/results.html"));
        report.open(rule);
        report.keywordSteps(rule, QStringLiteral("A"));
        report.appendEntryRow(ResultGroup::New, QStringLiteral("http://p/"), QString(3 * 4096, u'e'));
        report.end(rule);

        QCOMPARE(report.writeProblem(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QVERIFY(pause.count > 0);
    }

    // The next pass after a failed one writes a whole report again.
    void aReportThatBecomesWritableIsWrittenWhole()
    {
        test::TestFolders folders;
        const QString path = folders.work() + "/results.html";
        QVERIFY(QDir(folders.work()).mkdir("results.html"));
        test::CountingPause pause;
        FailureRule rule(FailureRule::Verification, pause);
        ResultsReport report(path);
        writeTwoKeywords(report, rule);
        QCOMPARE(pause.count, linesOfTwoKeywords);

        QVERIFY(QDir(folders.work()).rmdir("results.html"));
        report.open(rule);
        report.end(rule);
        QCOMPARE(pause.count, linesOfTwoKeywords);
        QCOMPARE(test::fileBytes(path), test::reportLines({"<body bgcolor=white><table cellspacing=1>", "",
                                                           "", "", "", "</table>"}));
    }
};

QTEST_GUILESS_MAIN(ResultsReportFailureTest)
#include "ResultsReportFailureTest.moc"
