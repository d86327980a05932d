#include "notify/NotificationSettings.h"

#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

namespace {

const QString GroupsKey = QStringLiteral("Groups");
const QString DesktopKey = QStringLiteral("Desktop");
const QString MailToKey = QStringLiteral("MailTo");
const QString MailFromKey = QStringLiteral("MailFrom");
const QString CommandKey = QStringLiteral("Command");
const QString TimeLimitKey = QStringLiteral("TimeLimit");
const QString AppriseInKeyringKey = QStringLiteral("AppriseInKeyring");

// "new returned": the groups' stable keys, blank-separated.
QList<ResultGroup> groupsFromKeys(const QString& text)
{
    QList<ResultGroup> groups;
    const QStringList keys = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
    const QString groups = store.ReadSetting(NotificationsSection, GroupsKey, QStringLiteral("\n"));
    if (groups != u"\n") {
        settings.groups = groupsFromKeys(groups);
    }
    settings.desktop = store.ReadSetting(NotificationsSection, DesktopKey, 1).trimmed() != u"0";
    settings.mailTo = store.ReadSetting(NotificationsSection, MailToKey, QString()).trimmed();
    settings.mailFrom = store.ReadSetting(NotificationsSection, MailFromKey, QString()).trimmed();
    settings.command = store.ReadSetting(NotificationsSection, CommandKey, QString()).trimmed();
    const QString limit = store.ReadSetting(NotificationsSection, TimeLimitKey, QString());
    if (const std::optional<int> seconds = storedWholeNumber(limit, 1, NotificationSettings::MaxTimeLimit)) {
        settings.timeLimitSeconds = *seconds;
    }
    settings.appriseInKeyring =
        store.ReadSetting(NotificationsSection, AppriseInKeyringKey, 0).trimmed() == u"1";
    return settings;
}

void saveNotifications(SettingsStore& store, const NotificationSettings& settings)
{
    store.WriteSetting(NotificationsSection, GroupsKey, keysOf(settings.groups));
    store.WriteSetting(NotificationsSection, DesktopKey,
                       settings.desktop ? QStringLiteral("1") : QStringLiteral("0"));
    store.WriteSetting(NotificationsSection, MailToKey, settings.mailTo);
    store.WriteSetting(NotificationsSection, MailFromKey, settings.mailFrom);
    store.WriteSetting(NotificationsSection, CommandKey, settings.command);
    store.WriteSetting(NotificationsSection, TimeLimitKey, QString::number(settings.timeLimitSeconds));
    store.WriteSetting(NotificationsSection, AppriseInKeyringKey,
                       settings.appriseInKeyring ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace qv
