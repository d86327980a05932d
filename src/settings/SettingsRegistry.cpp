/*
 * Turns a SettingKey into the section, stored key name and default text of its registry row, and a
 * list member into its section. The functions keep no state and only read the constant tables.
 */
#include "settings/SettingsRegistry.h"

namespace qv {

namespace {

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

const SettingKeyInfo& settingInfo(SettingKey key)
{
    // The enum's number is the row's index, so a row out of place would give another key's data.
    return SettingKeys[static_cast<std::size_t>(key)];
}

QString settingSection(SettingKey key)
{
    return textOf(settingInfo(key).section);
}

QString settingKeyName(SettingKey key, const QString& part)
{
    QString name = textOf(settingInfo(key).key);
    const qsizetype open = name.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        // With part "3", "Name<k>" has "<" at 4 and ">" at 6, so three characters are replaced:
        // "Name3".
        name.replace(open, name.indexOf(QLatin1Char('>'), open) - open + 1, part);
    }
    return name;
}

QString settingKeyName(SettingKey key, int row)
{
    return settingKeyName(key, QString::number(row));
}

QString settingDefault(SettingKey key)
{
    return textOf(settingInfo(key).defaultValue);
}

QString persistedSection(ListModel MainForm::*list)
{
    for (const PersistedList& persisted : PersistedLists) {
        if (persisted.list == list) {
            return QString::fromLatin1(persisted.section);
        }
    }
    return {};
}

} // namespace qv
