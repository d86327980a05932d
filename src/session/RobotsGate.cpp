/*
 * Answers whether the crawler may fetch an address: allows() splits it into site and path, and
 * rulesOf() supplies that site's rules from a cache filled on first need.
 */
#include "session/RobotsGate.h"

#include "sources/AnswerChecks.h"

#include <QUrl>

namespace qv {

bool RobotsGate::allows(const QString& address)
{
    if (m_stopHeard && m_stopHeard()) {
        return false;
    }
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty()) {
        return true; // no site to ask
    }
    // The port stays in the key, so two ports of one host count as two sites.
    const QString siteRoot = url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                          QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
    QString pathAndQuery = url.path(QUrl::FullyEncoded);
    if (pathAndQuery.isEmpty()) {
        pathAndQuery = QStringLiteral("/");
    }
    if (url.hasQuery()) {
        pathAndQuery += u'?' + url.query(QUrl::FullyEncoded);
    }
    return robotsAllows(rulesOf(siteRoot), pathAndQuery);
}

const QList<RobotsRule>& RobotsGate::rulesOf(const QString& siteRoot)
{
    auto known = m_rules.constFind(siteRoot);
    if (known != m_rules.constEnd()) {
        return *known;
    }
    const SourceReply reply = m_fetch(siteRoot + QStringLiteral("/robots.txt"));
    const bool usable = reply.failure.isEmpty() && isSuccessStatus(reply.httpStatus);
    // A failed fetch is stored as an empty list, so the site isn't asked again during this gate's
    // life.
    return *m_rules.insert(siteRoot, usable ? robotsRulesFor(reply.body) : QList<RobotsRule>{});
}

} // namespace qv
