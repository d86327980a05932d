/*
 * Shows a search summary through the notification service on D-Bus and opens the report when the
 * user clicks. notify subscribes to the service's signals once, asks whether the body may hold
 * markup, sends the message and keeps the id it gets back with the report's path. Later signals
 * are matched by that id: an invoked action opens the report, a closed notification drops its
 * entry. The object and its event loop have to stay alive for those signals to arrive.
 */
#include "notify/DesktopNotifier.h"

#include "notify/SearchSummary.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace qv {

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{}

bool DesktopNotifier::serviceAvailable() const
{
    if (!m_bus.isConnected() || !m_bus.interface()) {
        return false;
    }
    // A service that is only activatable counts too, since the bus starts it on the first call.
    return m_bus.interface()->isServiceRegistered(serviceName()).value() ||
           m_bus.interface()->activatableServiceNames().value().contains(serviceName());
}

bool DesktopNotifier::serverShowsMarkup(int timeoutMs) const
{
    QDBusInterface server(serviceName(), objectPath(), serviceName(), m_bus);
    server.setTimeout(timeoutMs);
    const QDBusReply<QStringList> capabilities = server.call(QStringLiteral("GetCapabilities"));
    // A failed or timed-out call counts as no markup, and the body then goes out as plain text.
    return capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
}

QString DesktopNotifier::notify(const SearchSummary& summary, int timeLimitSeconds)
{
    // Subscribing comes before the first Notify call, so a quick click is not missed. The slots
    // are named by text and looked up at run time: renaming one or changing its parameters still
    // compiles but breaks the connection.
    if (!m_listening) {
        m_bus.connect(serviceName(), objectPath(), serviceName(), QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
        m_bus.connect(serviceName(), objectPath(), serviceName(), QStringLiteral("NotificationClosed"), this,
                      SLOT(notificationClosed(uint, uint)));
        m_listening = true;
    }
    // 30 seconds become 30000 ms. The capability query and the Notify call each get this timeout,
    // so together they may wait twice as long.
    const int timeoutMs = timeLimitSeconds * 1000;
    // A server that reads markup would take "<" in an address for a tag.
    const QString body =
        serverShowsMarkup(timeoutMs) ? summary.shortText().toHtmlEscaped() : summary.shortText();
    QDBusInterface server(serviceName(), objectPath(), serviceName(), m_bus);
    server.setTimeout(timeoutMs);
    // An action only where a process stays to carry it out, and only for a
    // report that was written; the body names the report either way.
    QStringList actions;
    if (m_opener && !summary.reportPath.isEmpty()) {
        actions << actionKey() << QStringLiteral("Open Report");
    }
    // The 0 replaces no earlier notification, and the -1 leaves the display time to the server.
    const QDBusReply<uint> id =
        server.call(QStringLiteral("Notify"), QStringLiteral("Quorvane"), 0u, QStringLiteral("quorvane"),
                    summary.title(), body, actions, QVariantMap(), -1);
    if (!id.isValid()) {
        QString why = id.error().message().trimmed();
        // The sentence below adds its own full stop, so "Timed out." is cut to "Timed out" first.
        while (why.endsWith(QLatin1Char('.'))) {
            why.chop(1);
        }
        return QStringLiteral("The desktop notification was not shown: %1.").arg(why);
    }
    if (!actions.isEmpty()) {
        m_reports.insert(id.value(), summary.reportPath);
    }
    return {};
}

void DesktopNotifier::actionInvoked(uint id, const QString& key)
{
    const auto report = m_reports.constFind(id);
    if (report == m_reports.constEnd() || key != actionKey()) {
        return; // another program's notification, or an action we did not offer
    }
    // The opener is tested again because setReportOpener may have replaced it with an empty one
    // since the notification was shown.
    if (m_opener) {
        m_opener(*report);
    }
}

void DesktopNotifier::notificationClosed(uint id, uint)
{
    m_reports.remove(id);
}

} // namespace qv
