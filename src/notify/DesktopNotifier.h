#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace qv {

struct SearchSummary;

// The desktop notification through the freedesktop notification service on
// the session bus, with an action that opens the report. It stays alive
// after the search, so the action still works when clicked later.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    using ReportOpener = std::function<void(const QString& reportPath)>;

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // What the action does: the window opens the report in the browser.
    // Without an opener (a headless run ends right after the search) the
    // notification offers no action.
    void setReportOpener(ReportOpener opener) { m_opener = std::move(opener); }

    // A session bus with a notification service on it (not so under cron).
    bool serviceAvailable() const;
    // "" when shown, else one line saying why not.
    QString notify(const SearchSummary& summary, int timeLimitSeconds);

    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/Notifications"); }
    static QString actionKey() { return QStringLiteral("default"); }

private Q_SLOTS:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    bool serverShowsMarkup(int timeoutMs) const;

    QDBusConnection m_bus;
    ReportOpener m_opener;
    QHash<uint, QString> m_reports; // shown notifications and the report each opens
    bool m_listening = false;
};

} // namespace qv
