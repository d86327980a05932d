#include "schedule/CommandQuoting.h"

namespace qv {

namespace {

// Characters that mean nothing to systemd's command line nor to sh, in any
// place of a word after the first (which is always an absolute path here).
bool isPlainCharacter(QChar c)
{
    static const QString others = QStringLiteral("_./+,:=@-");
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || others.contains(c);
}

bool isPlainWord(const QString& word)
{
    return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), isPlainCharacter);
}

bool anyHoldsControlCharacter(const QStringList& words)
{
    return std::any_of(words.cbegin(), words.cend(), holdsControlCharacter);
}

// systemd takes no quote nor backslash in the program it runs, even escaped.
bool isUnitProgram(const QString& path)
{
    return !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('"')) &&
           !path.contains(QLatin1Char('\''));
}

// Specifiers are expanded in every word, variables in the arguments only.
QString unitWord(const QString& word, bool isProgram)
{
    if (isPlainWord(word)) {
        return word;
    }
    QString quoted = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%') || (c == QLatin1Char('$') && !isProgram)) {
            quoted += c; // doubled: "%%" is a literal '%', "$$" a literal '$'
        }
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString crontabWord(const QString& word)
{
    if (isPlainWord(word)) {
        return word;
    }
    // 'a%b' becomes 'a'\%'b': cron turns "\%" into '%' wherever it stands, so
    // a backslash of the word itself must never come right before it.
    QString quoted = QStringLiteral("'");
    for (const QChar c : word) {
        if (c == QLatin1Char('\'')) {
            quoted += QStringLiteral("'\\''");
        } else if (c == QLatin1Char('%')) {
            quoted += QStringLiteral("'\\%'");
        } else {
            quoted += c;
        }
    }
    return quoted + QLatin1Char('\'');
}

// The escape after a backslash inside a unit's quoted word; `at` points at
// the character after the backslash and is left on the last one read.
QString unitEscape(const QString& line, qsizetype& at)
{
    const QChar c = line.at(at);
    switch (c.unicode()) {
    case 'n':
        return QStringLiteral("\n");
    case 't':
        return QStringLiteral("\t");
    case 's':
        return QStringLiteral(" ");
    case 'x': {
        bool ok = false;
        const uint value = line.mid(at + 1, 2).toUInt(&ok, 16);
        if (ok && at + 2 < line.size()) {
            at += 2;
            return QString(QChar(value));
        }
        return QString(c);
    }
    default:
        return QString(c);
    }
}

QString resolveDoubledCharacters(const QString& word, bool isProgram)
{
    QString resolved = word;
    resolved.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (!isProgram) {
        resolved.replace(QStringLiteral("$$"), QStringLiteral("$"));
    }
    return resolved;
}

} // namespace

bool holdsControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

std::optional<QString> unitCommandLine(const QStringList& words)
{
    if (anyHoldsControlCharacter(words) || (!words.isEmpty() && !isUnitProgram(words.constFirst()))) {
        return std::nullopt;
    }
    QStringList quoted;
    for (qsizetype i = 0; i < words.size(); ++i) {
        quoted << unitWord(words.at(i), i == 0);
    }
    return quoted.join(QLatin1Char(' '));
}

QStringList unitCommandWords(const QString& line)
{
    QStringList words;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && line.at(at).isSpace()) {
            ++at;
        }
        if (at == line.size()) {
            break;
        }
        QString word;
        QChar quote;
        for (; at < line.size(); ++at) {
            const QChar c = line.at(at);
            if (quote.isNull() && c.isSpace()) {
                break;
            }
            if (c == QLatin1Char('\\') && at + 1 < line.size()) {
                ++at;
                word += unitEscape(line, at);
            } else if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
                quote = c;
            } else if (c == quote) {
                quote = QChar();
            } else {
                word += c;
            }
        }
        words << resolveDoubledCharacters(word, words.isEmpty());
    }
    return words;
}

std::optional<QString> crontabCommand(const QStringList& words)
{
    if (anyHoldsControlCharacter(words)) {
        return std::nullopt;
    }
    QStringList quoted;
    for (const QString& word : words) {
        quoted << crontabWord(word);
    }
    return quoted.join(QLatin1Char(' '));
}

} // namespace qv
