#pragma once

#include "sources/SourceAnswer.h"

#include <QSet>
#include <optional>

namespace qv {

// Whether the status is a success (2xx), or unknown and so read as one.
bool isSuccessStatus(int httpStatus);

// What every reader checks before it reads: a status that is not success, or
// an answer with nothing in it, is the answer.
std::optional<SourceAnswer> unreadableAnswer(const QString& body, const QString& sourceName, int httpStatus);

// Whether the text begins as an HTML page does (a doctype or an html element,
// after any white space and comments).
bool looksLikeWebPage(const QString& body);

// Whether the link is an absolute http or https address with a host, no
// white space or control characters, no longer than the harvesters take
// (MaxLinkLength) and valid text (isValidText).
bool isWebAddress(const QString& link);

SourceAnswer failedAnswer(AnswerStatus status, const QString& message);

// Links in the order first taken, each once.
class LinkCollector
{
public:
    void take(const QString& link);
    // Links, or NoLinks with a message naming the source.
    SourceAnswer answer(const QString& sourceName) &&;

private:
    QStringList m_links;
    QSet<QString> m_seen;
};

} // namespace qv
