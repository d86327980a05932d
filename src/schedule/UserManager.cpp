/*
 * Runs systemctl --user and waits for it, blocking the caller until it ends or the time is up. The
 * three public functions share askSystemctl, which keeps a command that ended by itself apart from
 * one that did not start, crashed or took too long, and differ in what they accept as success.
 */
#include "schedule/UserManager.h"

#include <QProcess>

namespace qv {

namespace {

constexpr int SystemctlTimeoutMs = 60000;

struct SystemctlAnswer
{
    bool ran = false; // started and ended by itself within the time
    int exitCode = -1;
    QString output;
    QString errorOutput;
};

SystemctlAnswer askSystemctl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
    SystemctlAnswer answer;
    if (!process.waitForStarted()) {
        answer.errorOutput = process.errorString();
        return answer;
    }
    if (!process.waitForFinished(SystemctlTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        process.waitForFinished();
        answer.errorOutput =
            QStringLiteral("it did not answer within %1 seconds").arg(SystemctlTimeoutMs / 1000);
        return answer;
    }
    answer.ran = process.exitStatus() == QProcess::NormalExit;
    answer.exitCode = process.exitCode();
    answer.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    // simplified() turns line breaks into single spaces, so that the message fits into one
    // sentence.
    answer.errorOutput = QString::fromLocal8Bit(process.readAllStandardError()).simplified();
    return answer;
}

} // namespace

bool userManagerRuns()
{
    // A degraded manager runs too, though the command then exits with 1.
    const SystemctlAnswer answer = askSystemctl({QStringLiteral("is-system-running")});
    // The state's word decides, not the exit code: "degraded" counts, while "offline" or no output
    // does not.
    return answer.ran && !answer.output.isEmpty() && answer.output != QLatin1String("offline");
}

QString loadedUnitFile(const QString& unitName)
{
    const SystemctlAnswer answer =
        askSystemctl({QStringLiteral("show"), QStringLiteral("--property=FragmentPath"),
                      QStringLiteral("--value"), unitName});
    return answer.ran && answer.exitCode == 0 ? answer.output : QString();
}

QString runUserSystemctl(const QStringList& arguments)
{
    const SystemctlAnswer answer = askSystemctl(arguments);
    if (answer.ran && answer.exitCode == 0) {
        return {};
    }
    const QString command = QStringLiteral("systemctl --user ") + arguments.join(QLatin1Char(' '));
    // A command that failed silently is reported by its code, as in "systemctl --user
    // daemon-reload failed: exit status 1".
    const QString said = answer.errorOutput.isEmpty() ? QStringLiteral("exit status %1").arg(answer.exitCode)
                                                      : answer.errorOutput;
    return QStringLiteral("%1 failed: %2").arg(command, said);
}

} // namespace qv
