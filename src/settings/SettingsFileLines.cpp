/*
 * Recovers each setting's text as it stands in the file, so that the store can compare it with
 * what QSettings read. The bytes become logical lines, and each line then updates the current
 * section, gives a value or is noted as no setting. writtenForms sends texts through a real
 * QSettings file and the same reader, which makes its results comparable with the raw values.
 */
#include "settings/SettingsFileLines.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>

namespace qv {

namespace {

// Keys and sections of names the program uses; any other is left to
// QSettings, which decodes escapes in them.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-');
    });
}

// An even run of backslashes is made of escaped pairs, so only an odd run continues the line: one
// or three do, two do not.
bool endsInContinuation(const QString& line)
{
    qsizetype backslashes = 0;
    for (qsizetype i = line.size() - 1; i >= 0 && line.at(i) == QLatin1Char('\\'); --i) {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

// The file's lines, those that end in a lone backslash joined to the next as
// QSettings joins them. Each comes with the number of its first line.
QList<QPair<int, QString>> logicalLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QList<QPair<int, QString>> lines;
    int number = 0;
    bool continuing = false;
    for (const QString& line : unified.split(QLatin1Char('\n'))) {
        ++number;
        if (continuing) {
            lines.last().second += line;
        } else {
            lines.append({number, line});
        }
        // The joined text is tested, and its backslash is chopped before more is added: "a=1\"
        // followed by "2" becomes "a=12" under the first line's number.
        continuing = endsInContinuation(lines.last().second);
        if (continuing) {
            lines.last().second.chop(1);
        }
    }
    return lines;
}

} // namespace

SettingsFileLines readSettingsLines(const QByteArray& bytes)
{
    SettingsFileLines read;
    QString section;
    for (const auto& [number, line] : logicalLines(QString::fromUtf8(bytes))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.contains(QLatin1Char(']')) && read.brokenSection.isEmpty()) {
                read.brokenSection = QStringLiteral("line %1: %2").arg(number).arg(trimmed.left(80));
            }
            section = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
                section.clear();
            }
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        const QString key = trimmed.left(equals).trimmed();
        // Without "=" the index is -1 and with a leading "=" it is 0; neither line names a key, so
        // both are reported, cut to 80 characters.
        if (equals <= 0 || key.isEmpty()) {
            read.notSettings << QStringLiteral("line %1: %2").arg(number).arg(trimmed.left(80));
            continue;
        }
        if (isPlainName(key) && (section.isEmpty() || isPlainName(section))) {
            const QString name = section.isEmpty() ? key : section + QLatin1Char('/') + key;
            // Only the first "=" separates, so "Command=run --x=1" keeps "run --x=1". A repeated
            // name replaces the earlier value.
            read.values.insert(name, trimmed.mid(equals + 1).trimmed());
        }
    }
    return read;
}

QString whyNotText(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains('\0')) {
            return QStringLiteral("line %1 holds a NUL byte").arg(i + 1);
        }
        // Stateless, so that a character cut off at the line's end counts as an error instead of
        // waiting for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(lines.at(i)); // the decoding runs only when its text is taken
        if (utf8.hasError()) {
            return QStringLiteral("line %1 is not UTF-8 text").arg(i + 1);
        }
    }
    return {};
}

QStringList writtenForms(const QStringList& texts)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return {};
    }
    const QString path = folder.filePath(QStringLiteral("forms.conf"));
    {
        QSettings written(path, QSettings::IniFormat);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Keys without a group land in the General section, which readSettingsLines drops from
            // the name, so text 0 is found again as plain "v0".
            written.setValue(QStringLiteral("v%1").arg(i), texts.at(i));
        }
        written.sync();
        if (written.status() != QSettings::NoError) {
            return {};
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const SettingsFileLines lines = readSettingsLines(file.readAll());
    QStringList forms;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // A value not found adds an empty text, which keeps every form at its text's index.
        forms << lines.values.value(QStringLiteral("v%1").arg(i));
    }
    return forms;
}

} // namespace qv
