#include "settings/SettingsStore.h"

#include "core/ListModel.h"
#include "settings/PersistedLists.h"
#include "settings/StoredNumbers.h"

#include <QDir>
#include <QSettings>

namespace qv {

namespace {

QString configHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString settingsKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(defaultFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{}

SettingsStore::~SettingsStore() = default;

// Worked out at every call, not once per process, so that it follows the
// environment as it is now.
QString SettingsStore::defaultFilePath()
{
    return configHome() + QStringLiteral("/Quorvane/Quorvane.conf");
}

QString SettingsStore::filePath() const
{
    return m_settings->fileName();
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
    m_settings->setValue(settingsKey(section, key), text);
}

void SettingsStore::SaveListSetting(const ListModel& list, const QString& section)
{
    WriteSetting(section, SettingsKeys::Items, QString::number(list.count()));
    for (int k = 1; k <= list.count(); ++k) {
        WriteSetting(section, QString::number(k), list.at(k - 1));
    }
}

// A count that is not a number restores nothing; a count beyond what the
// list can hold restores as many entries as fit.
void SettingsStore::LoadListSetting(ListModel& list, const QString& section)
{
    const int room = ListModel::MaxEntries - list.count();
    const int count = storedWholeNumber(ReadSetting(section, SettingsKeys::Items, 0), 0, room).value_or(0);
    for (int k = 1; k <= count; ++k) {
        list.append(ReadSetting(section, QString::number(k), QString()));
    }
}

bool SettingsStore::sync()
{
    m_settings->sync();
    return m_settings->status() != QSettings::AccessError;
}

} // namespace qv
