/*
 * Holds the two tables of exit codes with their meanings and lays them out as help text.
 * exitStatusHelp() sends each table through helpRows(), which joins a row's codes with codesText()
 * and wraps the meaning next to them. The numbers come from the enums through exitCode(), so they
 * follow a change there, while the wording has to be kept in step by hand.
 */
#include "app/ExitStatus.h"

#include <QStringList>

namespace qv {

namespace {

constexpr int CodeColumn = 7; // where the meaning starts under its codes

QString codesText(const QList<int>& codes)
{
    QStringList texts;
    for (const int code : codes) {
        texts << QString::number(code);
    }
    return texts.join(QStringLiteral(", "));
}

// "  0    the program ran", the meaning wrapped at blanks and indented under
// itself; codes too wide for their column stand on a line of their own.
QString helpRows(const QList<ExitStatusMeaning>& meanings, int width)
{
    QString text;
    const QString indent(CodeColumn, QLatin1Char(' '));
    for (const ExitStatusMeaning& meaning : meanings) {
        QString line = QStringLiteral("  ") + codesText(meaning.codes);
        // The codes must stay shorter than the column to leave a blank before the meaning. "  0"
        // has 3 characters and is padded to 7; "  129, 130, 131, 143" has 20 and gets its own
        // line.
        if (line.size() >= CodeColumn) {
            text += line + QLatin1Char('\n');
            line = indent;
        }
        line = line.leftJustified(CodeColumn);
        bool lineHasWords = false;
        for (const QString& word : meaning.when.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The 1 is the blank before the word. At width 79, a line of 70 takes a word of 8 and
            // wraps one of 9. The first word of a line is placed without the test, so one wider
            // than the line sticks out and no empty line comes before it.
            if (lineHasWords && line.size() + 1 + word.size() > width) {
                text += line + QLatin1Char('\n');
                line = indent;
                lineHasWords = false;
            }
            line += (lineHasWords ? QStringLiteral(" ") : QString()) + word;
            lineHasWords = true;
        }
        // The loop writes a line only when a further word overflows it, so the last one is still
        // pending here.
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace

const QList<ExitStatusMeaning>& exitStatusMeanings()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<ExitStatusMeaning> meanings{
        {{exitCode(ExitStatus::Ran)}, QStringLiteral("the program ran")},
        {{exitCode(ExitStatus::RanWithProblems)},
         QStringLiteral("it ran, but the results database, the report or the settings could not be used or "
                        "written, a store operation failed, or the search ran out of memory")},
        {{exitCode(ExitStatus::BadArguments)},
         QStringLiteral(
             "bad arguments (nothing is touched), or no usable home, configuration or start folder")},
        {{exitCode(ExitStatus::NothingAnswered)},
         QStringLiteral("no search engine (on the modern web: no search source) answered at all (the stored "
                        "pages are left as they were, and so is the report when nothing else was found to "
                        "check), or a modern search has neither a source turned on nor an additional site to "
                        "crawl; wins over 1")},
        {{exitCode(ExitStatus::FolderInUse)},
         QStringLiteral("another run is using the folder's results database, or its lock cannot be taken "
                        "(nothing is touched)")},
        {{exitCode(ExitStatus::StoppedByHangup), exitCode(ExitStatus::StoppedByInterrupt),
          exitCode(ExitStatus::StoppedByQuit), exitCode(ExitStatus::StoppedByTermination)},
         QStringLiteral("stopped by SIGHUP, SIGINT (Ctrl-C), SIGQUIT or SIGTERM, after the clean stop (the "
                        "window too)")},
    };
    return meanings;
}

// A table of its own, because the same numbers mean something else under --schedule: 1 is "not
// done" here and "ran with problems" above.
const QList<ExitStatusMeaning>& scheduleExitStatusMeanings()
{
    static const QList<ExitStatusMeaning> meanings{
        {{exitCode(ScheduleExitStatus::Done)}, QStringLiteral("done, or what is scheduled shown")},
        {{exitCode(ScheduleExitStatus::NotDone)},
         QStringLiteral("not done: no user manager (the crontab line is printed), a unit could not be "
                        "written, systemctl failed, or the user manager did not load the units written, "
                        "which is said")},
        {{exitCode(ScheduleExitStatus::Refused)},
         QStringLiteral("bad arguments, or a folder that cannot be scheduled: a control character in its "
                        "name, or a crontab line too long for cron (nothing is touched)")},
    };
    return meanings;
}

QString exitStatusHelp(int width)
{
    return QStringLiteral("Exit status:\n") + helpRows(exitStatusMeanings(), width) +
           QStringLiteral("\nExit status of --schedule:\n") + helpRows(scheduleExitStatusMeanings(), width);
}

} // namespace qv
