/*
 * Copies body and status into the reply whatever the outcome, and words a failure only for an
 * Unchecked fetch with a status below 400.
 */
#include "session/SourceReplies.h"

#include "web/FetchResult.h"

namespace qv {

SourceReply modernSourceReply(const QString& address, const QString& body, const FetchResult& result)
{
    SourceReply reply;
    reply.body = body;
    reply.httpStatus = result.status;
    if (result.outcome == FetchOutcome::Unchecked && result.status < 400) {
        reply.failure = QStringLiteral("%1 could not be fetched (%2).").arg(address, result.reason);
    }
    return reply;
}

} // namespace qv
