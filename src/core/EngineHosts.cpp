/*
 * Maps engine keys to host names. One table of defaults, built on first use, seeds each instance's
 * own copy, which setHost() then alters without touching defaultHost() or other instances. Looking
 * up an unknown key gives a null string.
 */
#include "core/EngineHosts.h"

namespace qv {

namespace {

const QMap<QString, QString>& defaults()
{
    static const QMap<QString, QString> hosts{
        {QStringLiteral("infoseek"), QStringLiteral("www.infoseek.com")},
        {QStringLiteral("yahoo"), QStringLiteral("search.yahoo.com")},
        {QStringLiteral("excite"), QStringLiteral("www.excite.com")},
        {QStringLiteral("altavista"), QStringLiteral("www.altavista.com")},
        {QStringLiteral("lycos"), QStringLiteral("www.lycos.com")},
        {QStringLiteral("hotbot"), QStringLiteral("www.hotbot.com")},
        {QStringLiteral("webcrawler"), QStringLiteral("www.webcrawler.com")},
        {QStringLiteral("dejanews"), QStringLiteral("search.dejanews.com")},
    };
    return hosts;
}

} // namespace

EngineHosts::EngineHosts()
    : m_hosts(defaults())
{
}

const QStringList& EngineHosts::keys()
{
    // Kept apart from the map because QMap iterates in key order, which would put altavista first.
    // A new engine must be added to both.
    static const QStringList order{QStringLiteral("infoseek"),  QStringLiteral("yahoo"),
                                   QStringLiteral("excite"),    QStringLiteral("altavista"),
                                   QStringLiteral("lycos"),     QStringLiteral("hotbot"),
                                   QStringLiteral("webcrawler"), QStringLiteral("dejanews")};
    return order;
}

QString EngineHosts::defaultHost(const QString& key)
{
    return defaults().value(key);
}

QString EngineHosts::host(const QString& key) const
{
    return m_hosts.value(key);
}

void EngineHosts::setHost(const QString& key, const QString& host)
{
    // Unknown keys are dropped without an error, so the map holds the default keys and no others.
    if (defaults().contains(key)) {
        m_hosts[key] = host;
    }
}

} // namespace qv
