/*
 * Hands a search summary to outside programs: sendmail, apprise or the user's own command. Each
 * function first checks what it needs and returns a full failure sentence if that is missing. It
 * then runs the program through runTimed() under the time limit and returns an empty string on
 * success. The input differs: sendmail reads the whole message, the user's command reads JSON, and
 * apprise gets the summary as arguments and its URLs from a temporary file.
 */
#include "notify/ProcessNotifiers.h"

#include "notify/MailMessage.h"
#include "notify/SearchSummary.h"
#include "notify/TimedProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace qv {

namespace {

QByteArray mailBoundary()
{
    // "=" and "_" never occur in base64 text, so the parts cannot hold it.
    return "=_quorvane_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// A report that cannot be read gives empty bytes, so the mail still goes out with an empty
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

} // namespace

QString sendmailProgram()
{
    return findProgram(QStringLiteral("sendmail"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
}

QString appriseProgram()
{
    return findProgram(QStringLiteral("apprise"));
}

QString sendMail(const SearchSummary& summary, const QString& to, const QString& from, int timeLimitSeconds)
{
    const QString failed = QStringLiteral("The e-mail notification was not sent: ");
    // An empty sender is allowed and leaves out both the From line and the -f option; an empty
    // recipient fails the test.
    if (!isPlainMailAddress(to) || (!from.isEmpty() && !isPlainMailAddress(from))) {
        return failed + QStringLiteral("the recipient or sender is not a plain e-mail address.");
    }
    const QString sendmail = sendmailProgram();
    if (sendmail.isEmpty()) {
        return failed +
               QStringLiteral("no sendmail program is installed (msmtp-mta, postfix or exim provide one).");
    }
    // The values follow the order of MailMessage's fields. Four of them are QString, so a swap
    // would still compile.
    MailMessage message{from,
                        to,
                        summary.title(),
                        summary.text(),
                        reportBytes(summary.reportPath),
                        QFileInfo(summary.reportPath).fileName()};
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
    // QTemporaryFile makes its file readable and writable by the owner only.
    QTemporaryFile config(runtimeFolder() + QStringLiteral("/quorvane-apprise-XXXXXX.txt"));
    // open() creates the file and its name. The flush is needed because apprise reads the file by
    // that name while it is still open here, and unflushed text would be missing.
    if (!config.open() || config.write(urls.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !config.flush()) {
        return failed +
               QStringLiteral("its configuration file could not be written in %1.").arg(runtimeFolder());
    }
    // The URLs carry tokens and a process's arguments can show up in process lists, so only the
    // file's name is passed. The config object must live until runTimed() returns, as its
    // destructor removes the file.
    const QStringList arguments{QStringLiteral("--title"),  summary.title(),
                                QStringLiteral("--body"),   summary.text(),
                                QStringLiteral("--config"), config.fileName()};
    ProcessOutcome outcome = runTimed(apprise, arguments, {}, timeLimitSeconds);
    // Has to happen before failure() is called, because that text ends up in a line shown to the
    // user.
    outcome.errorOutput.clear(); // apprise may name the URL it failed on
    return outcome.succeeded() ? QString() : failed + outcome.failure(timeLimitSeconds) + QLatin1Char('.');
}

QString runUserCommand(const SearchSummary& summary, const QString& commandLine, int timeLimitSeconds)
{
    const QString failed = QStringLiteral("The notification command was not run to its end: ");
    // Double quotes keep blanks together: tell "two words" gives the program tell and one
    // argument. No shell takes part, so variables and pipes stay plain text.
    QStringList arguments = QProcess::splitCommand(commandLine);
    // A command line of blanks alone splits into nothing, and takeFirst() must not be called on an
    // empty list.
    if (arguments.isEmpty()) {
        return failed + QStringLiteral("the command is empty.");
    }
    const QString program = arguments.takeFirst();
    const ProcessOutcome outcome = runTimed(program, arguments, summary.json(), timeLimitSeconds);
    return outcome.succeeded() ? QString() : failed + outcome.failure(timeLimitSeconds) + QLatin1Char('.');
}

} // namespace qv
