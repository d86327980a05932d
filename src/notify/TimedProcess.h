#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// How one notifier's program ended.
struct ProcessOutcome
{
    bool started = false;
    bool timedOut = false; // stopped at its time limit
    int exitCode = -1;     // -1 when it crashed, was stopped or did not start
    QByteArray errorOutput;

    bool succeeded() const { return started && !timedOut && exitCode == 0; }
    // Why it did not succeed, for "... was not sent: <why>".
    QString failure(int timeLimitSeconds) const;
};

// Runs program with its arguments (never through a shell), writes input to
// its standard input and waits at most timeLimitSeconds, then stops it.
ProcessOutcome runTimed(const QString& program, const QStringList& arguments, const QByteArray& input,
                        int timeLimitSeconds);

// The program's path: on PATH, else in the extra folders; "" when none.
QString findProgram(const QString& name, const QStringList& extraFolders = {});

} // namespace qv
