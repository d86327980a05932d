#pragma once

#include "sources/RobotsRules.h"
#include "sources/TrySource.h"

#include <QHash>

namespace qv {

// Whether our crawler may fetch an address, by its site's robots.txt. Each
// site's robots.txt is fetched once, on the first address of that site; one
// that cannot be fetched, or answers with a status that is not success,
// allows all.
class RobotsGate
{
public:
    explicit RobotsGate(SourceFetch fetch) : m_fetch(std::move(fetch)) {}

    bool allows(const QString& address);

private:
    const QList<RobotsRule>& rulesOf(const QString& siteRoot);

    SourceFetch m_fetch;
    QHash<QString, QList<RobotsRule>> m_rules; // by "scheme://host:port"
};

} // namespace qv
