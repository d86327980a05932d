#include "ReportFile.h"
#include "core/FailureRule.h"
#include "report/ResultsReport.h"
#include "support/CountingPause.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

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

    // A device that takes no data: the file opens, yet every line write fails
    // in its own step.
    void everyLineOfAFullDeviceFailsOnce()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full"))) {
            QSKIP("no /dev/full here");
        }
        test::CountingPause pause;
        FailureRule rule(FailureRule::Verification, pause);
        ResultsReport report(QStringLiteral("/dev/full"));
        writeTwoKeywords(report, rule);
        QCOMPARE(pause.count, linesOfTwoKeywords);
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
