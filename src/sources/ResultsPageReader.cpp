#include "core/ValidText.h"
#include "harvest/HrefLinks.h"
#include "sources/AnswerChecks.h"
#include "sources/SearchSource.h"

#include <QUrl>

namespace qv {

namespace {

// Whether the host is the other or a subdomain of the same site: one ends with
// "." and the other ("html.search.test" and "search.test").
bool sameSite(const QString& host, const QString& other)
{
    if (host.isEmpty() || other.isEmpty()) {
        return false;
    }
    return host == other || host.endsWith(u'.' + other) || other.endsWith(u'.' + host);
}

// The engine's own redirect links, which carry the real address in a
// parameter: relative links or links to the engine's own site.
class RedirectLinks
{
public:
    explicit RedirectLinks(const SearchSource& source)
        : m_base(QUrl(source.addressTemplate)),
          m_parameters(source.linkParameter.trimmed().isEmpty() ? usualLinkParameters()
                                                                : QStringList{source.linkParameter.trimmed()})
    {}

    // The address the link leads to, "" when it is no redirect of the engine.
    // The link is as the harvest takes it, with the "/" its trailing-slash
    // rule may have added, which belongs to no parameter.
    QString addressIn(const QString& link) const
    {
        QString written = link;
        if (written.endsWith(u'/')) {
            written.chop(1);
        }
        // Pages write the parameters' separator as an entity.
        written.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QUrl resolved = m_base.resolved(QUrl(written));
        if (!sameSite(resolved.host(), m_base.host())) {
            return {};
        }
        return wrappedAddress(resolved.toString(QUrl::FullyEncoded), m_parameters);
    }

private:
    QUrl m_base;
    QStringList m_parameters;
};

} // namespace

// A redirect link is never a candidate: the address it carries is, by the
// harvest's rules.
SourceAnswer readResultsPage(const QString& body, const SearchSource& source, int httpStatus)
{
    if (auto unreadable = unreadableAnswer(body, source.name, httpStatus)) {
        return *unreadable;
    }
    const RedirectLinks redirects(source);
    LinkCollector links;
    ForEachHrefLink(body, [&](const QString& link) {
        const QString address = redirects.addressIn(link);
        const QString candidate = address.isEmpty() ? link : address;
        if (isValidText(candidate) && IsEngineLink(candidate, source.name, EngineLinkSchemes::WithHttps)) {
            links.take(candidate);
        }
    });
    return std::move(links).answer(source.name);
}

SourceAnswer readSourceAnswer(const QString& body, const SearchSource& source, int httpStatus)
{
    switch (source.kind) {
    case SourceKind::ResultsPage:
        return readResultsPage(body, source, httpStatus);
    case SourceKind::SearxngJson:
        return readSearxngJson(body, source, httpStatus);
    case SourceKind::Feed:
        return readFeed(body, source, httpStatus);
    case SourceKind::Json:
        return readJson(body, source, httpStatus);
    }
    return failedAnswer(AnswerStatus::BadSource, QStringLiteral("%1 is of no known kind.").arg(source.name));
}

} // namespace qv
