/*
 * Asks one source a single time and puts the outcome into words. The fetch is passed in as a
 * function, so trySource does not depend on how pages are fetched; a bad source, a failed fetch
 * and a read answer all come back as a SourceAnswer.
 */
#include "sources/TrySource.h"

#include "core/FailureRule.h"
#include "core/PageSource.h"
#include "sources/AnswerChecks.h"
#include "sources/SearchSource.h"

namespace qv {

SourceFetch fetchThrough(PageSource& web)
{
    // Holds the page source by reference: it must outlive the returned function.
    return [&web](const QString& address) {
        SourceReply reply;
        // A new rule for each call, so the count below speaks of this fetch alone.
        FailureRule rule;
        rule.step([&] { reply.body = web.FetchPage(address); });
        if (rule.failureCount() > 0) {
            reply.failure = QStringLiteral("%1 could not be fetched.").arg(address);
        }
        return reply;
    };
}

SourceAnswer trySource(const SearchSource& source, const QString& queryText, const SourceFetch& fetch)
{
    // Comes before expandTemplate, which relies on a checked template.
    const QString problem = sourceProblem(source);
    if (!problem.isEmpty()) {
        return failedAnswer(AnswerStatus::BadSource, problem);
    }
    const SourceReply reply = fetch(expandTemplate(source.addressTemplate, queryText));
    if (!reply.failure.isEmpty()) {
        return failedAnswer(AnswerStatus::FetchFailed, reply.failure);
    }
    return readSourceAnswer(reply.body, source, reply.httpStatus);
}

QString trySummary(const SourceAnswer& answer)
{
    if (!answer.hasLinks()) {
        return answer.message;
    }
    const qsizetype count = answer.links.size();
    // Five links get the plain heading; six say "the first 5", matching the cut below.
    QString summary = count == 1 ? QStringLiteral("1 link came back:")
                      : count <= TryLinksShown
                          ? QStringLiteral("%1 links came back:").arg(count)
                          : QStringLiteral("%1 links came back; the first %2:").arg(count).arg(TryLinksShown);
    // mid stops at the end of a shorter list.
    for (const QString& link : answer.links.mid(0, TryLinksShown)) {
        summary += u'\n' + link;
    }
    return summary;
}

} // namespace qv
