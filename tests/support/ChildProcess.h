#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qv::test {

// How a child process of a test ended.
struct ChildOutcome
{
    int exitCode = -1; // -1 when it did not start, crashed, was killed or did not end in time
    bool timedOut = false;
    QString output;      // standard output (with merged channels, everything)
    QString errorOutput; // standard error
};

// Starts `program --batch options...` in `workFolder`, with the test's own
// environment.
void startBatch(QProcess& process, const QString& program, const QString& workFolder,
                const QStringList& options = {});

// Waits for a started child to end, killing it when it has not ended within
// the time.
ChildOutcome awaitChild(QProcess& process, int timeoutMs = 60000);

// Runs `program --batch options...` in `workFolder` to its end.
ChildOutcome runBatchChild(const QString& program, const QString& workFolder,
                           const QStringList& options = {});

// Sends the signal to the child only while it runs under an id of its own:
// once it has ended QProcess gives the id 0, and a signal to 0 would reach
// the whole process group (the test runner and every test beside it).
// Whether the signal was sent.
bool signalRunningChild(const QProcess& process, int signal);

// The last line a batch run wrote to standard error: its summary.
QString batchSummary(const ChildOutcome& outcome);

} // namespace qv::test
