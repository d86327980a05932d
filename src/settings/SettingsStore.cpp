#include "settings/SettingsStore.h"

#include "core/ListModel.h"
#include "core/UserFolders.h"
#include "settings/SettingsFileLines.h"
#include "settings/SettingsRegistry.h"
#include "settings/StoredNumbers.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

namespace qv {

namespace {

QString settingsKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// Missing, or unreadable (QSettings reports the latter): nothing.
QByteArray fileBytes(const QString& filePath)
{
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What this store writes is plain UTF-8 text in sections; a file holding NUL
// bytes, bytes that are not UTF-8 or a section line QSettings cannot read
// past was not written as settings, and reading it as such would lose it at
// the next save. Why, naming the line, or "" when it reads.
QString whyUnreadable(const QByteArray& bytes, const SettingsFileLines& lines, const QSettings& settings)
{
    if (QString notText = whyNotText(bytes); !notText.isEmpty()) {
        return notText;
    }
    if (settings.status() != QSettings::FormatError) {
        return {};
    }
    return lines.brokenSection.isEmpty() ? QStringLiteral("it is not in the settings format")
                                         : lines.brokenSection + QStringLiteral(" is no section line");
}

QString setAsideName(const QString& filePath)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = filePath + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFile::exists(name); ++n) {
        name = filePath + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    }
    return name;
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(defaultFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    const QByteArray bytes = fileBytes(filePath);
    const SettingsFileLines lines = readSettingsLines(bytes);
    m_unreadableWhy = whyUnreadable(bytes, lines, *m_settings);
    if (m_unreadableWhy.isEmpty()) {
        m_notSettings = lines.notSettings;
        keepHandWrittenValues(lines);
        return;
    }
    m_settings.reset();
    const QString aside = setAsideName(filePath);
    if (QFile::rename(filePath, aside)) {
        m_setAside = aside;
    } else {
        m_unreadable = true;
        m_unreadableFile = filePath;
    }
    m_settings = std::make_unique<QSettings>(m_unreadable ? QString() : filePath, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

// Worked out at every call, not once per process, so that it follows the
// environment as it is now.
QString SettingsStore::defaultFilePath()
{
    return userConfigHome() + QStringLiteral("/Quorvane/Quorvane.conf");
}

QString SettingsStore::filePath() const
{
    return m_unreadable ? m_unreadableFile : m_settings->fileName();
}

// A value QSettings reads otherwise than it would have written it was
// written by hand: the program uses it as its line says. QSettings' reading
// stands for what it wrote itself (quoted, with escapes).
void SettingsStore::keepHandWrittenValues(const SettingsFileLines& lines)
{
    QStringList names;
    QStringList texts;
    for (auto line = lines.values.cbegin(); line != lines.values.cend(); ++line) {
        const QVariant read = m_settings->value(line.key());
        if (read.typeId() != QMetaType::QString) {
            m_handWritten.insert(line.key(), line.value()); // a list, another type, or swallowed
        } else if (read.toString() != line.value()) {
            names << line.key();
            texts << read.toString();
        }
    }
    const QStringList forms = writtenForms(texts);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (forms.size() != texts.size() || forms.at(i) != lines.values.value(names.at(i))) {
            m_handWritten.insert(names.at(i), lines.values.value(names.at(i)));
        }
    }
}

// Before QSettings writes the file, it holds every value as the program
// read it; else its own reading (a value that swallowed the lines after an
// unbalanced quote) would be what it writes.
void SettingsStore::settleHandWrittenValues()
{
    for (auto value = m_handWritten.cbegin(); value != m_handWritten.cend(); ++value) {
        m_settings->setValue(value.key(), value.value());
    }
    m_handWritten.clear();
}

QString SettingsStore::ReadSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    const QString name = settingsKey(section, key);
    if (const auto handWritten = m_handWritten.constFind(name); handWritten != m_handWritten.cend()) {
        return *handWritten;
    }
    const QVariant stored = m_settings->value(name);
    return stored.isValid() ? stored.toString() : defaultValue;
}

QString SettingsStore::ReadSetting(const QString& section, const QString& key, int defaultValue)
{
    return ReadSetting(section, key, QString::number(defaultValue));
}

void SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text)
{
    if (m_unreadable) {
        return;
    }
    settleHandWrittenValues();
    m_settings->setValue(settingsKey(section, key), text);
}

void SettingsStore::SaveListSetting(const ListModel& list, const QString& section)
{
    WriteSetting(section, settingKeyName(SettingKey::ListCount), QString::number(list.count()));
    for (int k = 1; k <= list.count(); ++k) {
        WriteSetting(section, settingKeyName(SettingKey::ListEntry, k), list.at(k - 1));
    }
}

// A count that is not a number restores nothing; a count beyond what the
// list can hold restores as many entries as fit.
void SettingsStore::LoadListSetting(ListModel& list, const QString& section)
{
    const int room = ListModel::MaxEntries - list.count();
    const QString countText =
        ReadSetting(section, settingKeyName(SettingKey::ListCount), settingDefault(SettingKey::ListCount));
    const int count = storedWholeNumber(countText, 0, room).value_or(0);
    for (int k = 1; k <= count; ++k) {
        list.append(ReadSetting(section, settingKeyName(SettingKey::ListEntry, k), QString()));
    }
}

QString SettingsStore::read(SettingKey key, int row)
{
    return read(key, QString::number(row));
}

QString SettingsStore::read(SettingKey key, const QString& part)
{
    return ReadSetting(settingSection(key), settingKeyName(key, part), settingDefault(key));
}

bool SettingsStore::contains(SettingKey key, int row) const
{
    const QString name = settingsKey(settingSection(key), settingKeyName(key, row));
    return m_handWritten.contains(name) || m_settings->contains(name);
}

void SettingsStore::write(SettingKey key, const QString& text, int row)
{
    write(key, text, QString::number(row));
}

void SettingsStore::write(SettingKey key, const QString& text, const QString& part)
{
    WriteSetting(settingSection(key), settingKeyName(key, part), text);
}

bool SettingsStore::sync()
{
    if (m_unreadable) {
        return false;
    }
    m_settings->sync();
    return m_settings->status() != QSettings::AccessError;
}

} // namespace qv
