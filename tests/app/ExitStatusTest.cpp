/*
 * Checks that the exit statuses documented for users agree with the ones the program holds. For
 * the README, tableAfter cuts the rows out of the Markdown and rowsOf builds the same "codes |
 * when" text from the program's own lists, so that both sides compare as string lists. The other
 * tests pin the numeric codes and the wrapping of the help text.
 */
#include "app/ExitStatus.h"

#include "app/CommandLine.h"

#include <QFile>
#include <QTest>

using namespace qv;

namespace {

// The rows of the Markdown table that follows `heading`: "codes | when" each.
QStringList tableAfter(const QString& markdown, const QString& heading)
{
    const qsizetype start = markdown.indexOf(heading);
    // A heading that is not in the text, or a README that could not be opened, gives an empty
    // list. rowsOf returns at least its header row, so the comparison then fails instead of
    // passing on nothing.
    if (start < 0) {
        return {};
    }
    QStringList rows;
    bool inTable = false;
    for (const QString& line : markdown.mid(start + heading.size()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inTable) {
                break;
            }
            continue;
        }
        inTable = true;
        // Takes off the outer bars: "| 2 | bad |" becomes " 2 | bad ", which splits into two
        // cells. A row without its closing bar would lose its last character.
        const QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
        // The dashed line under the header is dropped here, while the header row is kept, which is
        // why rowsOf starts with one.
        if (cells.size() == 2 && !cells.at(0).trimmed().startsWith(QLatin1Char('-'))) {
            rows << cells.at(0).trimmed() + QStringLiteral(" | ") + cells.at(1).trimmed();
        }
    }
    return rows;
}

QStringList rowsOf(const QList<ExitStatusMeaning>& meanings)
{
    QStringList rows{QStringLiteral("Status | When")};
    for (const ExitStatusMeaning& meaning : meanings) {
        QStringList codes;
        for (const int code : meaning.codes) {
            codes << QString::number(code);
        }
        rows << codes.join(QStringLiteral(", ")) + QStringLiteral(" | ") + meaning.when;
    }
    return rows;
}

QString readme()
{
    QFile file(QStringLiteral(QUORVANE_README));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class ExitStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theReadmesTablesAreTheProgramsOwn()
    {
        const QString text = readme();
        QCOMPARE(tableAfter(text, QStringLiteral("Exit status (the same list as `quorvane --help`):")),
                 rowsOf(exitStatusMeanings()));
        QCOMPARE(tableAfter(text, QStringLiteral("Exit status of `--schedule` (also in `quorvane --help`):")),
                 rowsOf(scheduleExitStatusMeanings()));
    }

    void theStatusesAreTheOnesScriptsKnow()
    {
        QCOMPARE(exitCode(ExitStatus::Ran), 0);
        QCOMPARE(exitCode(ExitStatus::RanWithProblems), 1);
        QCOMPARE(exitCode(ExitStatus::BadArguments), 2);
        QCOMPARE(exitCode(ExitStatus::NothingAnswered), 3);
        QCOMPARE(exitCode(ExitStatus::FolderInUse), 4);
        // The status of a run ended by a signal is 128 plus the signal's number: SIGHUP is 1,
        // giving 129, and SIGTERM is 15, giving 143.
        QCOMPARE(exitCode(ExitStatus::StoppedByHangup), 129);
        QCOMPARE(exitCode(ExitStatus::StoppedByInterrupt), 130);
        QCOMPARE(exitCode(ExitStatus::StoppedByQuit), 131);
        QCOMPARE(exitCode(ExitStatus::StoppedByTermination), 143);
        QCOMPARE(exitCode(stoppedBy(SIGTERM)), 143);
        QCOMPARE(exitCode(ScheduleExitStatus::Refused), 2);
    }

    void theHelpWrapsTheTables()
    {
        const QString help = exitStatusHelp(50);
        QCOMPARE(help.section(QLatin1Char('\n'), 0, 3),
                 QStringLiteral("Exit status:\n"
                                "  0    the program ran\n"
                                "  1    it ran, but the results database, the\n"
                                "       report or the settings could not be used or"));
        QVERIFY(help.contains(QStringLiteral("\n  129, 130, 131, 143\n       stopped by SIGHUP,")));
        QVERIFY(help.contains(QStringLiteral("\nExit status of --schedule:\n  0    done, or what is")));
        for (const QString& line : help.split(QLatin1Char('\n'))) {
            QVERIFY2(line.size() <= 50, qPrintable(line));
        }
        // Here the default width is used, and the whole block must stand unbroken in the usage
        // text.
        const QString usage = parseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--help")}).text;
        QVERIFY(usage.contains(exitStatusHelp()));
    }
};

QTEST_GUILESS_MAIN(ExitStatusTest)
#include "ExitStatusTest.moc"
