/*
 * Sends a search summary by running other programs: sendmail, apprise or a command of the user's.
 * Each sender checks its input, finds its program, passes the summary to runTimed along with the
 * time limit, and returns an empty string on success or one finished sentence on failure. Apprise
 * also needs its URLs in a temporary file, so that path includes cleaning up after earlier runs
 * and masking secrets in the error text.
 */
#include "notify/ProcessNotifiers.h"

#include "notify/MailMessage.h"
#include "notify/NotifierStop.h"
#include "notify/SearchSummary.h"
#include "notify/SecretMask.h"
#include "notify/TimedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace qv {

namespace {

QByteArray mailBoundary()
{
    // "=" and "_" never occur in base64 text, so the parts cannot hold it.
    return "=_quorvane_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// A report that cannot be read gives empty bytes, and the mail still goes out with an empty
// attachment.
QByteArray reportBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString runtimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : runtime;
}

// The Apprise configuration of one run carries that run's process id, so a
// later run can tell a leftover from a file in use.
const QString AppriseFilePrefix = QStringLiteral("quorvane-apprise-");

// For process 4321 the name starts "quorvane-apprise-4321-", and QTemporaryFile fills in the six
// X. The pattern in removeLeftoverAppriseFiles has to match this form; change both together.
QString appriseFileTemplate()
{
    return runtimeFolder() + QLatin1Char('/') + AppriseFilePrefix +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX.txt");
}

bool processGone(qint64 id)
{
    // Signal 0 only asks whether the process exists. ESRCH alone counts as gone, since a refusal
    // such as EPERM means that the process is there. Ids of 0 and below are kept out because kill
    // would take them for process groups.
    return id > 0 && ::kill(pid_t(id), 0) != 0 && errno == ESRCH;
}

// Apprise's log lines without their time and level: "2027-01-01 10:00:00,123
// - WARNING - A Connection error occurred ..." says "A Connection error
// occurred ...".
QByteArray appriseMessages(const QByteArray& log)
{
    static const QRegularExpression prefix(QStringLiteral("^[0-9-]+ [0-9:,]+ - [A-Z]+ - "));
    QStringList messages;
    for (const QString& line : QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        messages << QString(line).remove(prefix).trimmed();
    }
    // The lines are joined into one, "first; second", as the failure is shown as a single line.
    return messages.join(QStringLiteral("; ")).toUtf8();
}

} // namespace

QString sendmailProgram()
{
    // These folders are often missing from an ordinary user's PATH.
    return findProgram(QStringLiteral("sendmail"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
}

QString appriseProgram()
{
    return findProgram(QStringLiteral("apprise"));
}

QString sendMail(const SearchSummary& summary, const QString& to, const QString& from, int timeLimitSeconds)
{
    const QString failed = QStringLiteral("The e-mail notification was not sent: ");
    // Checked before anything else, as both addresses go into the headers and onto sendmail's
    // command line.
    if (!isPlainMailAddress(to) || (!from.isEmpty() && !isPlainMailAddress(from))) {
        return failed + QStringLiteral("the recipient or sender is not a plain e-mail address.");
    }
    const QString sendmail = sendmailProgram();
    if (sendmail.isEmpty()) {
        return failed +
               QStringLiteral("no sendmail program is installed (msmtp-mta, postfix or exim provide one).");
    }
    // The two empty fields are the attachment's content and name; they stay empty when no report
    // was written, and then nothing is attached.
    MailMessage message{from, to, summary.title(), summary.text(), {}, {}};
    if (!summary.reportPath.isEmpty()) {
        message.html = reportBytes(summary.reportPath);
        message.attachmentName = QFileInfo(summary.reportPath).fileName();
    }
    // With -i a line holding a single dot does not end the message.
    QStringList arguments{QStringLiteral("-i")};
    if (!from.isEmpty()) {
        arguments << QStringLiteral("-f") << from;
    }
    arguments << to;
    const ProcessOutcome outcome =
        runTimed(sendmail, arguments, composeMail(message, mailBoundary()), timeLimitSeconds);
    return outcome.succeeded() ? QString() : failed + outcome.failure(timeLimitSeconds) + QLatin1Char('.');
}

QString sendApprise(const SearchSummary& summary, const QStringList& urls, int timeLimitSeconds)
{
    const QString failed = QStringLiteral("The Apprise notification was not sent: ");
    const QString apprise = appriseProgram();
    if (apprise.isEmpty()) {
        return failed + QStringLiteral("the apprise command is not installed (Debian's package apprise).");
    }
    // Runs before this run's own file exists, and would spare it anyway because its process is
    // alive.
    removeLeftoverAppriseFiles();
    // QTemporaryFile makes its file readable and writable by the owner only.
    QTemporaryFile config(appriseFileTemplate());
    if (!config.open()) {
        return failed +
               QStringLiteral("its configuration file could not be written in %1.").arg(runtimeFolder());
    }
    // Registered before the URLs are written, so there is no moment when the file holds secrets
    // that endNow() does not know of.
    const notifierStop::SecretFileGuard guard(QFile::encodeName(config.fileName()));
    // One URL a line. The flush matters because another process reads the file by name, and text
    // still in this program's buffer would not be seen there.
    if (config.write(urls.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !config.flush()) {
        return failed +
               QStringLiteral("its configuration file could not be written in %1.").arg(runtimeFolder());
    }
    // The body on standard input: it may be longer than a command line may
    // be, and it holds page addresses that the process list would show.
    // --verbose: its warnings tell why a service was not reached.
    const QStringList arguments{QStringLiteral("--verbose"), QStringLiteral("--title"), summary.title(),
                                QStringLiteral("--config"), config.fileName()};
    // config has to live until this returns: its destructor deletes the file that apprise reads.
    ProcessOutcome outcome = runTimed(apprise, arguments, summary.text().toUtf8(), timeLimitSeconds);
    // Apprise names the service it failed on, and with it the URL's secrets.
    outcome.errorOutput =
        maskSecretsIn(QString::fromUtf8(appriseMessages(outcome.errorOutput)), urls).toUtf8();
    // errorOutput was replaced by its masked form above; failure() must not be called before that,
    // or the raw text would be what it works from.
    return outcome.succeeded() ? QString() : failed + outcome.failure(timeLimitSeconds) + QLatin1Char('.');
}

void removeLeftoverAppriseFiles()
{
    // The temporary folder is searched as well, because runtimeFolder() falls back to it when
    // there is no runtime folder, as may have been so for an earlier run.
    const QStringList folders{runtimeFolder(),
                              QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    static const QRegularExpression name(QStringLiteral("^quorvane-apprise-([0-9]+)-[A-Za-z0-9]+\\.txt$"));
    for (const QString& folder : folders) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({AppriseFilePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files) {
            const QRegularExpressionMatch match = name.match(file.fileName());
            // All three must hold: the full name pattern, a file of this user, and a process that
            // has ended. "quorvane-apprise-4321-aB3xYz.txt" stays as long as a process 4321
            // exists. A number too large to convert becomes 0, which processGone refuses, so that
            // file stays too.
            if (match.hasMatch() && file.ownerId() == ::getuid() &&
                processGone(match.captured(1).toLongLong())) {
                QFile::remove(file.filePath());
            }
        }
    }
}

QString runUserCommand(const SearchSummary& summary, const QString& commandLine, int timeLimitSeconds)
{
    const QString failed = QStringLiteral("The notification command was not run to its end: ");
    // Quotes group words but no shell is involved: tell --tag "my search" gives the program tell
    // with two arguments, while pipes and variables are passed on as plain text.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        return failed + QStringLiteral("the command is empty.");
    }
    // takeFirst needs a list that is not empty, which the test above ensures; what remains are the
    // arguments alone.
    const QString program = arguments.takeFirst();
    const ProcessOutcome outcome = runTimed(program, arguments, summary.json(), timeLimitSeconds);
    return outcome.succeeded() ? QString() : failed + outcome.failure(timeLimitSeconds) + QLatin1Char('.');
}

} // namespace qv
