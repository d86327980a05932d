/*
 * Starts a program in batch mode and condenses how it ended into a ChildOutcome. runBatchChild
 * starts and waits in one go; a test that must signal the child while it runs calls startBatch and
 * awaitChild itself. Both output channels are read only after the wait is over.
 */
#include "support/ChildProcess.h"

#include <csignal>

namespace qv::test {

void startBatch(QProcess& process, const QString& program, const QString& workFolder,
                const QStringList& options)
{
    process.setWorkingDirectory(workFolder);
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(program, QStringList{QStringLiteral("--batch")} + options);
}

ChildOutcome awaitChild(QProcess& process, int timeoutMs)
{
    ChildOutcome outcome;
    if (!process.waitForFinished(timeoutMs)) {
        // The wait also returns false for a child that never started or has already ended, so only
        // one still not at rest counts as timed out.
        outcome.timedOut = process.state() != QProcess::NotRunning;
        process.kill();
        process.waitForFinished();
    }
    // A process that never started still reports NormalExit, so the start error has to be checked
    // apart.
    const bool started = process.error() != QProcess::FailedToStart;
    if (started && process.exitStatus() == QProcess::NormalExit && !outcome.timedOut) {
        outcome.exitCode = process.exitCode();
    }
    outcome.output = QString::fromUtf8(process.readAllStandardOutput());
    outcome.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

ChildOutcome runBatchChild(const QString& program, const QString& workFolder, const QStringList& options)
{
    QProcess process;
    startBatch(process, program, workFolder, options);
    return awaitChild(process);
}

bool signalRunningChild(const QProcess& process, int signal)
{
    const qint64 id = process.processId();
    if (process.state() != QProcess::Running || id <= 0) {
        return false;
    }
    return ::kill(static_cast<pid_t>(id), signal) == 0;
}

QString batchSummary(const ChildOutcome& outcome)
{
    return outcome.errorOutput.trimmed().split(QLatin1Char('\n')).last();
}

} // namespace qv::test
