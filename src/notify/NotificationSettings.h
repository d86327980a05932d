#pragma once

#include "core/ResultGroups.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class SettingsStore;

// Who hears of a search's changes, kept in the settings file's section of
// its own. The Apprise URLs carry tokens and live in the SecretStore, never
// here.
struct NotificationSettings
{
    // The groups whose pages make a search worth telling: New This Time and
    // Returned unless the user chose otherwise.
    QList<ResultGroup> groups{ResultGroup::New, ResultGroup::Returned};
    bool desktop = true;
    QString mailTo;   // "" sends no e-mail
    QString mailFrom; // "" leaves the sender to sendmail
    QString command;  // the user's command line, split into arguments without a shell; "" none
    int timeLimitSeconds = DefaultTimeLimit;
    // The Apprise URLs were last kept in the desktop's keyring: a run that
    // cannot reach it says so.
    bool appriseInKeyring = false;
    // Saved before where the URLs went was noted: they may be in the keyring.
    // Stays so, and the note unwritten, until URLs are saved again.
    bool appriseWhereUnknown = false;

    static constexpr int DefaultTimeLimit = 30;
    static constexpr int MaxTimeLimit = 600;
};

// A value that cannot be read leaves its field at its default.
NotificationSettings loadNotifications(SettingsStore& store);
void saveNotifications(SettingsStore& store, const NotificationSettings& settings);

} // namespace qv
