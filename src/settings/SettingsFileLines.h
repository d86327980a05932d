#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace qv {

// The settings file read line by line, as a person edits it: each value is
// the text after "=" as it stands on its line, blanks around it dropped.
// QSettings reads the same file as its own format: an unquoted comma makes
// a list, a quote groups (and swallows line ends until the next quote) and
// a semicolon starts a comment. The store uses these raw values where
// QSettings' reading is not what the line says.
struct SettingsFileLines
{
    // "section/key" (plain "key" in the General section) -> the value as written.
    QHash<QString, QString> values;
    // The lines that are neither a section, a key=value, a comment nor blank:
    // "line 7: some text", one each.
    QStringList notSettings;
    // The first section line without its closing bracket, which QSettings
    // cannot read past: "line 3: [Settings"; "" none.
    QString brokenSection;
};

SettingsFileLines readSettingsLines(const QByteArray& bytes);

// Why bytes are no text the store wrote, naming the first line at fault:
// "line 4 holds a NUL byte", "line 2 is not UTF-8 text"; "" when they are text.
QString whyNotText(const QByteArray& bytes);

// What QSettings writes to its file for each text, in order; empty when it
// could not be found out.
QStringList writtenForms(const QStringList& texts);

} // namespace qv
