/*
 * Runs a helper program synchronously with a time limit and reports how it ended. runTimed fills a
 * ProcessOutcome step by step, and each early return leaves the later fields at their defaults,
 * which failure() then reads in the same order to word the reason.
 */
#include "notify/TimedProcess.h"

#include <QProcess>
#include <QStandardPaths>

namespace qv {

namespace {

constexpr int StartWaitMs = 5000;
constexpr int KillWaitMs = 2000;
constexpr int KeptErrorBytes = 300;

} // namespace

QString ProcessOutcome::failure(int timeLimitSeconds) const
{
    if (!started) {
        return QStringLiteral("the program could not be started");
    }
    // Tested before the exit code, which is still -1 after a timeout and would otherwise read as a
    // crash.
    if (timedOut) {
        return QStringLiteral("it had not ended after %1 s and was stopped").arg(timeLimitSeconds);
    }
    const QString said = QString::fromUtf8(errorOutput).simplified();
    if (exitCode < 0) {
        return QStringLiteral("the program crashed");
    }
    return said.isEmpty() ? QStringLiteral("the program ended with status %1").arg(exitCode)
                          : QStringLiteral("the program ended with status %1 (%2)").arg(exitCode).arg(said);
}

ProcessOutcome runTimed(const QString& program, const QStringList& arguments, const QByteArray& input,
                        int timeLimitSeconds)
{
    ProcessOutcome outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Output nobody reads is discarded; only the error output is kept, for the failure message.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(StartWaitMs)) {
        return outcome;
    }
    outcome.started = true;
    process.write(input);
    // Signals end of input; a program that reads its standard input to the end would otherwise
    // wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeLimitSeconds * 1000)) {
        outcome.timedOut = true;
        process.kill();
        // Gives the killed program a short time to go before the QProcess is destroyed.
        process.waitForFinished(KillWaitMs);
        return outcome;
    }
    outcome.errorOutput = process.readAllStandardError().left(KeptErrorBytes);
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}

QString findProgram(const QString& name, const QStringList& extraFolders)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, extraFolders) : onPath;
}

} // namespace qv
