#include "settings/SettingsStore.h"

#include "core/ListModel.h"
#include "core/UserFolders.h"
#include "settings/SettingsRegistry.h"
#include "settings/StoredNumbers.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QStringDecoder>

namespace qv {

namespace {

QString settingsKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// What this store writes is plain UTF-8 text; a file holding NUL bytes or
// bytes that are not UTF-8 was not written as settings, and reading it as
// such would lose it at the next save.
bool readsAsText(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return true; // missing, or unreadable: QSettings reports the latter
    }
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) {
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(bytes);
    return !utf8.hasError();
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
    if (readsAsText(filePath) && m_settings->status() != QSettings::FormatError) {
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

QString SettingsStore::ReadSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    const QVariant stored = m_settings->value(settingsKey(section, key));
    if (!stored.isValid()) {
        return defaultValue;
    }
    // A value edited by hand with an unquoted comma reads as a list; what is
    // written here is always quoted and reads as the text it was.
    if (stored.typeId() == QMetaType::QStringList) {
        return stored.toStringList().join(QStringLiteral(", "));
    }
    return stored.toString();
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
    return m_settings->contains(settingsKey(settingSection(key), settingKeyName(key, row)));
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
