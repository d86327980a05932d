/*
 * Moves the notification settings between the settings store and a plain struct. Loading starts
 * from the struct's defaults and overwrites them field by field; saving writes the fields back as
 * text. The one state that is not stored directly is appriseWhereUnknown, which is told from which
 * keys exist.
 */
#include "notify/NotificationSettings.h"

#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

namespace {

// "new returned": the groups' stable keys, blank-separated.
QList<ResultGroup> groupsFromKeys(const QString& text)
{
    QList<ResultGroup> groups;
    const QStringList keys = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Walking the known groups and not the stored keys drops unknown and repeated keys and gives a
    // fixed order: "returned new new" yields each group once.
    for (const ResultGroupInfo& info : resultGroups()) {
        if (keys.contains(info.key)) {
            groups << info.group;
        }
    }
    return groups;
}

QString keysOf(const QList<ResultGroup>& groups)
{
    QStringList keys;
    for (const ResultGroupInfo& info : resultGroups()) {
        if (groups.contains(info.group)) {
            keys << info.key;
        }
    }
    return keys.join(QLatin1Char(' '));
}

} // namespace

NotificationSettings loadNotifications(SettingsStore& store)
{
    NotificationSettings settings;
    settings.groups = groupsFromKeys(store.read(SettingKey::NotifyGroups));
    // Only "0" switches this off, while the keyring flag below needs an exact "1" to be on; an odd
    // value thus falls to each field's default.
    settings.desktop = store.read(SettingKey::NotifyDesktop).trimmed() != u"0";
    settings.mailTo = store.read(SettingKey::NotifyMailTo).trimmed();
    settings.mailFrom = store.read(SettingKey::NotifyMailFrom).trimmed();
    settings.command = store.read(SettingKey::NotifyCommand).trimmed();
    const QString limit = store.read(SettingKey::NotifyTimeLimit);
    // Without a number from 1 to 600 the default of 30 seconds stays.
    if (const std::optional<int> seconds = storedWholeNumber(limit, 1, NotificationSettings::MaxTimeLimit)) {
        settings.timeLimitSeconds = *seconds;
    }
    settings.appriseInKeyring = store.read(SettingKey::NotifyAppriseInKeyring).trimmed() == u"1";
    // Groups are written by each save, so groups without the keyring key mean settings saved
    // before that key was in use.
    settings.appriseWhereUnknown =
        !store.contains(SettingKey::NotifyAppriseInKeyring) && store.contains(SettingKey::NotifyGroups);
    return settings;
}

void saveNotifications(SettingsStore& store, const NotificationSettings& settings)
{
    store.write(SettingKey::NotifyGroups, keysOf(settings.groups));
    store.write(SettingKey::NotifyDesktop, settings.desktop ? QStringLiteral("1") : QStringLiteral("0"));
    store.write(SettingKey::NotifyMailTo, settings.mailTo);
    store.write(SettingKey::NotifyMailFrom, settings.mailFrom);
    store.write(SettingKey::NotifyCommand, settings.command);
    store.write(SettingKey::NotifyTimeLimit, QString::number(settings.timeLimitSeconds));
    // Writing "0" here would turn "not known" into "not in the keyring", and the next load could
    // no longer tell the difference.
    if (!settings.appriseWhereUnknown) {
        store.write(SettingKey::NotifyAppriseInKeyring,
                    settings.appriseInKeyring ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

} // namespace qv
