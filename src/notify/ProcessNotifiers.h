#pragma once

#include <QString>
#include <QStringList>

namespace qv {

struct SearchSummary;

// The notifiers that hand the summary to another program. Each returns ""
// when it was sent, else one line saying which notifier failed and why,
// with no secret in it.

// E-mail through the system's sendmail interface, the report attached.
QString sendMail(const SearchSummary& summary, const QString& to, const QString& from, int timeLimitSeconds);

// Apprise: the URLs go to the command in a configuration file only the user
// can read, and the body on its standard input, so neither stands on a
// command line.
QString sendApprise(const SearchSummary& summary, const QStringList& urls, int timeLimitSeconds);

// Removes the Apprise configuration files (they hold the URLs) that runs no
// longer running left behind, ended by a signal that could not be handled.
void removeLeftoverAppriseFiles();

// The user's command, split into arguments without a shell, with the
// summary as JSON on its standard input.
QString runUserCommand(const SearchSummary& summary, const QString& commandLine, int timeLimitSeconds);

// Where sendmail and apprise are found: PATH, then /usr/sbin and /usr/lib
// for sendmail; "" when not installed.
QString sendmailProgram();
QString appriseProgram();

} // namespace qv
