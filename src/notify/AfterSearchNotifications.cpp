/*
 * Turns the outcome of one search into messages and sends them by desktop, mail, Apprise and the
 * user's command, in that order. afterSearch builds one summary, adds what earlier runs left in
 * the folder's note file, and hands the same summary to each notifier that is set up. Each
 * notifier answers with a string that is empty on success; settle sorts that answer into the
 * outcome and tells whether anything went out. Only then is the note file cleared or added to.
 */
#include "notify/AfterSearchNotifications.h"

#include "notify/MissedRuns.h"
#include "notify/NotificationSettings.h"
#include "notify/ProcessNotifiers.h"
#include "notify/SearchSummary.h"
#include "notify/SecretMask.h"

namespace qv {

namespace {

// With no group chosen the text is "no group", so the note about nothing being sent still reads as
// a sentence.
QString groupTitles(const QList<ResultGroup>& groups)
{
    QStringList titles;
    for (const ResultGroup group : groups) {
        titles << resultGroup(group).title;
    }
    return titles.isEmpty() ? QStringLiteral("no group") : titles.join(QStringLiteral(", "));
}

// Records one notifier's result; true when it was sent.
bool settle(const QString& failure, const QString& sentNote, NotificationOutcome& outcome)
{
    // The notifiers report by string: empty means sent, anything else is the finished line to show
    // the user.
    if (!failure.isEmpty()) {
        outcome.failures << failure;
        return false;
    }
    outcome.notes << sentNote;
    return true;
}

} // namespace

AfterSearchNotifications::AfterSearchNotifications()
    : AfterSearchNotifications(QDBusConnection::sessionBus(), {})
{}

AfterSearchNotifications::AfterSearchNotifications(QDBusConnection bus, SecretStore secrets)
    : m_desktop(std::move(bus)), m_secrets(std::move(secrets))
{}

void AfterSearchNotifications::setReportOpener(DesktopNotifier::ReportOpener opener)
{
    m_desktop.setReportOpener(std::move(opener));
}

NotificationOutcome AfterSearchNotifications::afterSearch(const NotificationSettings& settings,
                                                          const MainForm& form, const QString& reportPath,
                                                          const QString& folder)
{
    NotificationOutcome outcome;
    // The note file is read into the summary before anything is sent, because clear() further down
    // deletes it.
    MissedRuns missedRuns(folder);
    SearchSummary summary = summarizeSearch(form, settings.groups, reportPath);
    summary.missedRuns = missedRuns.times();
    summary.unsentNotices = missedRuns.unsent();
    if (summary.isEmpty()) {
        outcome.notes << QStringLiteral("Notifications: nothing new in %1, so nothing was sent.")
                             .arg(groupTitles(settings.groups));
        return outcome;
    }
    bool sent = false;
    sendDesktop(settings, summary, outcome, sent);
    // Each notifier gets the whole limit for itself; it is not shared out. With 30 seconds, a slow
    // mail program takes nothing from the time of the command that follows.
    const int limit = settings.timeLimitSeconds;
    if (!settings.mailTo.isEmpty()) {
        // The |= does not short-circuit and settle stands on its right, so a notifier runs whether
        // or not an earlier one succeeded, and one success is enough to set sent.
        sent |= settle(sendMail(summary, settings.mailTo, settings.mailFrom, limit),
                       QStringLiteral("Notifications: e-mail sent to %1.").arg(settings.mailTo), outcome);
    }
    const SecretsRead secrets =
        m_secrets.readAppriseUrls(settings.appriseInKeyring, settings.appriseWhereUnknown);
    QString appriseUnread;
    // A problem is reported here, but the URLs are tested on their own below, so any that were
    // read are still used.
    if (!secrets.problem.isEmpty()) {
        appriseUnread =
            QStringLiteral("The Apprise notification was not sent: its URLs could not be read (%1).")
                .arg(secrets.problem);
        outcome.failures << appriseUnread;
    }
    const QStringList& urls = secrets.urls;
    if (!urls.isEmpty()) {
        sent |= settle(sendApprise(summary, urls, limit),
                       QStringLiteral("Notifications: Apprise sent to %1.")
                           .arg(maskSecrets(urls).join(QStringLiteral(", "))),
                       outcome);
    }
    if (!settings.command.isEmpty()) {
        sent |= settle(runUserCommand(summary, settings.command, limit),
                       QStringLiteral("Notifications: the summary was handed to the notification command."),
                       outcome);
    }
    // Clearing must come before recordUnsent: both work on the same file, and the other way round
    // the new line would be deleted unseen. When nothing was sent the old lines stay, and the next
    // notification tells of them.
    if (sent) {
        missedRuns.clear();
    }
    // A run that had only earlier notes to tell adds none of its own.
    if (!appriseUnread.isEmpty() && !(summary.groups.isEmpty() && summary.missedRuns.isEmpty())) {
        missedRuns.recordUnsent(appriseUnread); // the next notification from here tells of it
    }
    return outcome;
}

void AfterSearchNotifications::sendDesktop(const NotificationSettings& settings, const SearchSummary& summary,
                                           NotificationOutcome& outcome, bool& sent)
{
    if (!settings.desktop) {
        return;
    }
    // A missing service becomes a note and not a failure, so a run without a desktop session
    // raises no warning over it.
    if (!m_desktop.serviceAvailable()) {
        outcome.notes << QStringLiteral(
            "Notifications: no desktop notification service on a session bus; none was shown.");
        return;
    }
    sent |= settle(m_desktop.notify(summary, settings.timeLimitSeconds),
                   QStringLiteral("Notifications: desktop notification shown."), outcome);
}

} // namespace qv
