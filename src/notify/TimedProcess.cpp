#include "notify/TimedProcess.h"

#include "notify/NotifierStop.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

namespace qv {

namespace {

constexpr int StartWaitMs = 5000;
constexpr int PollMs = 100; // how soon a request to end the run is seen
constexpr qsizetype KeptErrorBytes = 300;

// The end of what the program wrote to standard error, never more than
// KeptErrorBytes however much it writes. A line cut at the front is left
// out: half a line says nothing, and could hold half a secret.
class OutputTail
{
public:
    void add(const QByteArray& bytes)
    {
        m_cut |= m_bytes.size() + bytes.size() > KeptErrorBytes;
        m_bytes += bytes.right(KeptErrorBytes);
        if (m_bytes.size() > KeptErrorBytes) {
            m_bytes = m_bytes.right(KeptErrorBytes);
        }
    }
    QByteArray bytes() const
    {
        const qsizetype lineEnd = m_bytes.indexOf('\n');
        return m_cut && lineEnd >= 0 ? m_bytes.mid(lineEnd + 1) : m_bytes;
    }

private:
    QByteArray m_bytes;
    bool m_cut = false;
};

enum class Wait
{
    Finished,
    Expired,
    Interrupted
};

// Waits for the program's end until the deadline, taking its standard error
// from the pipe as it comes, so that QProcess never buffers more than one
// read of it.
Wait readUntilFinished(QProcess& process, const QDeadlineTimer& deadline, OutputTail& tail,
                       bool watchStopRequest)
{
    while (process.state() != QProcess::NotRunning) {
        if (watchStopRequest && notifierStop::requested()) {
            return Wait::Interrupted;
        }
        if (deadline.hasExpired()) {
            return Wait::Expired;
        }
        const int slice = int(qMin<qint64>(deadline.remainingTime(), PollMs));
        QElapsedTimer waited;
        waited.start();
        if (!process.waitForReadyRead(slice) && process.state() != QProcess::NotRunning &&
            waited.elapsed() < slice / 2) {
            // Its standard error is closed: nothing is left to buffer.
            process.waitForFinished(slice);
        }
        tail.add(process.readAllStandardError());
    }
    return Wait::Finished;
}

// SIGTERM to the group; SIGKILL to what is left of it after the grace; true
// when some was left.
bool endGroup(QProcess& process, pid_t group, OutputTail& tail)
{
    notifierStop::signalGroup(group, SIGTERM);
    const QDeadlineTimer grace(NotifierGraceMs);
    readUntilFinished(process, grace, tail, false);
    // The rest of the group may take a moment more to go, and be reaped.
    while (!grace.hasExpired() && notifierStop::signalGroup(group, 0)) {
        ::usleep(20000);
    }
    const bool killed = notifierStop::signalGroup(group, SIGKILL);
    process.waitForFinished(NotifierGraceMs);
    return killed;
}

} // namespace

QString ProcessOutcome::failure(int timeLimitSeconds) const
{
    if (!started) {
        return QStringLiteral("the program could not be started");
    }
    if (interrupted) {
        return QStringLiteral("the run was asked to end, so it was stopped");
    }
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
                        int timeLimitSeconds, ProcessOutput output)
{
    ProcessOutcome outcome;
    if (notifierStop::requested()) {
        outcome.started = true;
        outcome.interrupted = true;
        return outcome;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (output == ProcessOutput::Discarded) {
        process.setStandardOutputFile(QProcess::nullDevice());
    }
    process.setReadChannel(QProcess::StandardError);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    if (!process.waitForStarted(StartWaitMs)) {
        return outcome;
    }
    outcome.started = true;
    const pid_t group = pid_t(process.processId());
    notifierStop::setRunningGroup(group);
    process.write(input);
    process.closeWriteChannel();
    OutputTail tail;
    const Wait wait = readUntilFinished(process, QDeadlineTimer(timeLimitSeconds * 1000), tail, true);
    if (wait != Wait::Finished) {
        outcome.timedOut = wait == Wait::Expired;
        outcome.interrupted = wait == Wait::Interrupted;
        outcome.killedAfterGrace = endGroup(process, group, tail);
    }
    notifierStop::setRunningGroup(0);
    tail.add(process.readAllStandardError());
    outcome.errorOutput = tail.bytes();
    outcome.output = process.readAllStandardOutput();
    if (wait == Wait::Finished) {
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return outcome;
}

QString findProgram(const QString& name, const QStringList& extraFolders)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, extraFolders) : onPath;
}

} // namespace qv
