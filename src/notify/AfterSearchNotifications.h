#pragma once

#include "notify/DesktopNotifier.h"
#include "notify/SecretStore.h"

#include <QStringList>

namespace qv {

class MainForm;
struct NotificationSettings;

// What the notifiers did after one search.
struct NotificationOutcome
{
    QStringList failures; // one line a notifier that failed: shown as a warning
    QStringList notes;    // what was sent where, secrets masked: --verbose prints them
};

// After a search: when the chosen groups hold pages (or scheduled runs
// were missed), the summary goes through every notifier that is set up.
// A notifier that fails costs nothing but its line in failures.
class AfterSearchNotifications
{
public:
    AfterSearchNotifications();
    AfterSearchNotifications(QDBusConnection bus, SecretStore secrets);

    void setReportOpener(DesktopNotifier::ReportOpener opener);

    // folder: the working folder, whose note of missed runs is read and,
    // once a notifier has told of them, removed.
    NotificationOutcome afterSearch(const NotificationSettings& settings, const MainForm& form,
                                    const QString& reportPath, const QString& folder);

private:
    void sendDesktop(const NotificationSettings& settings, const SearchSummary& summary,
                     NotificationOutcome& outcome, bool& sent);

    DesktopNotifier m_desktop;
    SecretStore m_secrets;
};

} // namespace qv
