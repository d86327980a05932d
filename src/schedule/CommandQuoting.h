#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// A text holding a control character (a line break above all) fits neither a
// unit file's line nor a crontab line: systemd refuses control characters in
// a command, and cron ends the entry at a line break.
bool holdsControlCharacter(const QString& text);

// The words as one command line of a systemd unit (ExecStart=), read back
// by systemd as exactly these words: a word of plain characters stands as it
// is, any other in double quotes with backslashes and quotes escaped, and
// every '%' (and in the arguments every '$') doubled so that no specifier or
// variable is expanded. Nothing when a word holds a control character, or
// the program's path a quote or a backslash, which systemd does not take in
// the program it runs.
std::optional<QString> unitCommandLine(const QStringList& words);

// The words of a unit's command line as systemd reads them: quotes removed,
// C escapes resolved, "%%" (and in the arguments "$$") taken as one character. Reads back what
// unitCommandLine writes and the plain lines a user may write by hand.
QStringList unitCommandWords(const QString& line);

// The words as the command field of a crontab line, which cron runs with
// sh -c: a word of plain characters stands as it is, any other in single
// quotes, but every '%' outside them as "\%", since cron ends the command
// at an unescaped '%' and gives what follows as standard input. Nothing
// when a word holds a control character.
std::optional<QString> crontabCommand(const QStringList& words);

} // namespace qv
