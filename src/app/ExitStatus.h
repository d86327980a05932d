#pragma once

#include <QList>
#include <QString>
#include <csignal>

namespace qv {

// What the program's exit status tells the script that ran it. The README's
// tables and --help are made from exitStatusMeanings() and
// scheduleExitStatusMeanings(); a test holds the README to them.
enum class ExitStatus : int
{
    Ran = 0,             // the program ran
    RanWithProblems = 1, // ... but something it needed could not be used or written
    BadArguments = 2,    // nothing was touched, or there was no usable place to start
    NothingAnswered = 3, // no engine or source answered, or none is turned on
    FolderInUse = 4,     // another run holds the folder's results database
    // Stopped by a signal, after the clean stop: 128 + the signal's number.
    StoppedByHangup = 128 + SIGHUP,
    StoppedByInterrupt = 128 + SIGINT,
    StoppedByQuit = 128 + SIGQUIT,
    StoppedByTermination = 128 + SIGTERM,
};

// --schedule's own three.
enum class ScheduleExitStatus : int
{
    Done = 0,
    NotDone = 1,
    Refused = 2,
};

constexpr int exitCode(ExitStatus status)
{
    return static_cast<int>(status);
}

constexpr int exitCode(ScheduleExitStatus status)
{
    return static_cast<int>(status);
}

// The status after a stop by `signal`, one of SIGHUP, SIGINT, SIGQUIT and SIGTERM.
constexpr ExitStatus stoppedBy(int signal)
{
    return static_cast<ExitStatus>(128 + signal);
}

// One row of a table of statuses: the codes and when the program ends with them.
struct ExitStatusMeaning
{
    QList<int> codes;
    QString when;
};

const QList<ExitStatusMeaning>& exitStatusMeanings();
const QList<ExitStatusMeaning>& scheduleExitStatusMeanings();

// Both tables as --help shows them, wrapped to `width` columns.
QString exitStatusHelp(int width = 79);

} // namespace qv
