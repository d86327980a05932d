#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// How one notifier's program ended.
struct ProcessOutcome
{
    bool started = false;
    bool timedOut = false;         // stopped at its time limit
    bool interrupted = false;      // stopped because the run was asked to end
    bool killedAfterGrace = false; // some of its group outlived SIGTERM's grace and got SIGKILL
    int exitCode = -1;             // -1 when it crashed, was stopped or did not start
    QByteArray errorOutput;        // the last bytes it wrote to standard error
    QByteArray output;             // its standard output, when kept

    bool succeeded() const { return started && !timedOut && !interrupted && exitCode == 0; }
    // Why it did not succeed, for "... was not sent: <why>".
    QString failure(int timeLimitSeconds) const;
};

enum class ProcessOutput
{
    Discarded,
    Kept // for a program of our own, which writes little
};

// Runs program with its arguments (never through a shell) in a process group
// of its own, writes input to its standard input and waits at most
// timeLimitSeconds. Its standard error is read while it runs and only the
// last bytes are kept; its standard output goes nowhere unless kept. At the time limit,
// or when the run is asked to end (notifierStop), the whole group is ended:
// SIGTERM, then SIGKILL after a short grace to what is left of it.
ProcessOutcome runTimed(const QString& program, const QStringList& arguments, const QByteArray& input,
                        int timeLimitSeconds, ProcessOutput output = ProcessOutput::Discarded);

constexpr int NotifierGraceMs = 2000;

// The program's path: on PATH, else in the extra folders; "" when none.
QString findProgram(const QString& name, const QStringList& extraFolders = {});

} // namespace qv
