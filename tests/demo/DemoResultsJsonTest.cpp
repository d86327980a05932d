/*
 * Starts the demo program once per round and checks the JSON document it prints against the
 * documented fields, the expected size of each result group and the summary line on standard
 * error. The rounds share one set of test folders and run one after another, because the expected
 * counts of a round build on the pages found in the round before. The document is parsed first,
 * then its top-level fields are checked, then the pages of each group, whose counts are finally
 * compared with the table and the summary.
 */
#include "support/ChildProcess.h"
#include "support/ResultsJsonFields.h"
#include "support/TestFolders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace qv::test;

namespace {

// The order matters: it is the order of the groups in the summary line and of the numbers in each
// row of expectedCounts, and counts are compared by position.
const QStringList GroupKeys{QStringLiteral("new"), QStringLiteral("still_there"), QStringLiteral("gone"),
                            QStringLiteral("returned")};

// "New This Time: 1, Still There: 3, Gone: 1, Returned: 0" -> {1, 3, 1, 0}
QList<int> summaryCounts(const QString& errorOutput)
{
    QList<int> counts;
    // Trimming drops the final line break; without it the last piece of the split would be empty
    // instead of the summary.
    const QString summary = errorOutput.trimmed().split(QLatin1Char('\n')).last();
    for (const QString& part : summary.split(QStringLiteral(", "))) {
        // "Still There: 3" gives "3" and so 3; text that is no number would count as 0.
        counts << part.section(QStringLiteral(": "), 1).toInt();
    }
    return counts;
}

} // namespace

// The demo's rounds, run headless with --json: each prints one document of
// the documented fields that agrees with the summary on standard error.
class DemoResultsJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachRoundPrintsTheDocumentedResults()
    {
        // Made outside the loop so that the folders outlive each run.
        TestFolders folders;
        // One row per round, so the number of rows is also the number of runs.
        const QList<QList<int>> expectedCounts{{4, 0, 0, 0}, {1, 3, 1, 0}, {1, 3, 1, 1}};
        for (int round = 0; round < expectedCounts.size(); ++round) {
            const QByteArray where = "round " + QByteArray::number(round + 1);
            QProcess process;
            process.setWorkingDirectory(folders.work());
            process.start(QStringLiteral(DEMO_BINARY), {QStringLiteral("--batch"), QStringLiteral("--json")});
            const ChildOutcome outcome = awaitChild(process);
            QVERIFY2(outcome.exitCode == 0, where + ": " + outcome.errorOutput.toUtf8());

            QJsonParseError error;
            const QJsonDocument parsed = QJsonDocument::fromJson(outcome.output.toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError && parsed.isObject(),
                     where + ": " + error.errorString().toUtf8());
            const QJsonObject document = parsed.object();
            const QStringList documented = documentedResultsFields();
            // The check goes one way: a field outside the documented list fails here, a documented
            // one that is absent does not.
            for (const QString& field : resultsFieldsOf(document)) {
                QVERIFY2(documented.contains(field), where + ": " + field.toUtf8());
            }
            QCOMPARE(document.value(QStringLiteral("format_version")).toInt(), 1);
            // The default of -1 makes an absent or non-numeric field differ from the exit code 0;
            // a default of 0 would let it pass.
            QCOMPARE(document.value(QStringLiteral("exit_status")).toInt(-1), outcome.exitCode);
            QCOMPARE(document.value(QStringLiteral("warnings")).toArray(), QJsonArray());
            QVERIFY(document.value(QStringLiteral("unchecked")).isArray());

            const QJsonObject groups = document.value(QStringLiteral("groups")).toObject();
            QList<int> counts;
            for (const QString& key : GroupKeys) {
                const QJsonObject group = groups.value(key).toObject();
                const QJsonArray pages = group.value(QStringLiteral("pages")).toArray();
                // As above, -1 keeps a group without a count from passing as an empty one.
                QCOMPARE(group.value(QStringLiteral("count")).toInt(-1), pages.size());
                counts << pages.size();
                for (const QJsonValue& each : pages) {
                    const QJsonObject page = each.toObject();
                    QCOMPARE(page.value(QStringLiteral("keyword")).toString(),
                             QStringLiteral("Brightkettle"));
                    QVERIFY(page.value(QStringLiteral("address"))
                                .toString()
                                .startsWith(QStringLiteral("http://127.0.0.1:")));
                    const QString excerpt = page.value(QStringLiteral("excerpt")).toString();
                    // A page that is gone carries this fixed text, so the keyword is looked for
                    // just in the other groups.
                    if (key == QLatin1String("gone")) {
                        QCOMPARE(excerpt, QStringLiteral("TM Removed from site"));
                    } else {
                        QVERIFY2(excerpt.contains(QStringLiteral("Brightkettle"), Qt::CaseInsensitive),
                                 qPrintable(excerpt));
                        QVERIFY2(!excerpt.contains(QStringLiteral("&lt;")) &&
                                     !excerpt.contains(QStringLiteral("&gt;")),
                                 qPrintable(excerpt));
                    }
                }
            }
            QCOMPARE(counts, expectedCounts.at(round));
            QCOMPARE(summaryCounts(outcome.errorOutput), counts);
        }
    }
};

QTEST_GUILESS_MAIN(DemoResultsJsonTest)
#include "DemoResultsJsonTest.moc"
