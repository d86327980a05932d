#pragma once

#include "sources/RobotsRules.h"
#include "sources/TrySource.h"

#include <QHash>
#include <functional>

namespace qv {

// Whether our crawler may fetch an address, by its site's robots.txt. Each
// site's robots.txt is fetched once, on the first address of that site; one
// that cannot be fetched, or answers with a status that is not success,
// allows all. Once `stopHeard` answers true, before an address is weighed,
// nothing more is allowed: the walk over a hostile site's rules ends there.
class RobotsGate
{
public:
    explicit RobotsGate(SourceFetch fetch, std::function<bool()> stopHeard = {})
        : m_fetch(std::move(fetch)), m_stopHeard(std::move(stopHeard))
    {}

    bool allows(const QString& address);

private:
    const QList<RobotsRule>& rulesOf(const QString& siteRoot);

    SourceFetch m_fetch;
    std::function<bool()> m_stopHeard;
    QHash<QString, QList<RobotsRule>> m_rules; // by "scheme://host:port"
};

} // namespace qv
