#include "core/ValidText.h"
#include "harvest/HrefLinks.h"
#include "sources/AnswerChecks.h"
#include "sources/SearchSource.h"

namespace qv {

SourceAnswer readResultsPage(const QString& body, const SearchSource& source, int httpStatus)
{
    if (auto unreadable = unreadableAnswer(body, source.name, httpStatus)) {
        return *unreadable;
    }
    LinkCollector links;
    ForEachEngineLink(
        body, source.name,
        [&](const QString& link) {
            if (isValidText(link)) {
                links.take(link);
            }
        },
        EngineLinkSchemes::WithHttps);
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
    }
    return failedAnswer(AnswerStatus::BadSource, QStringLiteral("%1 is of no known kind.").arg(source.name));
}

} // namespace qv
