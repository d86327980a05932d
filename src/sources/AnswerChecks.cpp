/*
 * Holds the checks and result makers that the source readers share. A reader first rules out a
 * failed or empty answer, then puts the links it accepts into a collector, which turns into the
 * reader's answer at the end.
 */
#include "sources/AnswerChecks.h"

#include "core/ValidText.h"
#include "harvest/HrefLinks.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace qv {

namespace {

bool hasSpaceOrControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

} // namespace

bool isSuccessStatus(int httpStatus)
{
    return httpStatus == UnknownHttpStatus || (httpStatus >= 200 && httpStatus < 300);
}

std::optional<SourceAnswer> unreadableAnswer(const QString& body, const QString& sourceName, int httpStatus)
{
    // The status is judged before the body, so an empty 503 is reported by its status, not as
    // nothing sent.
    if (!isSuccessStatus(httpStatus)) {
        return failedAnswer(AnswerStatus::FailedStatus,
                            QStringLiteral("%1 answered with status %2.").arg(sourceName).arg(httpStatus));
    }
    if (body.trimmed().isEmpty()) {
        return failedAnswer(AnswerStatus::NoAnswer, QStringLiteral("%1 sent nothing back.").arg(sourceName));
    }
    return std::nullopt;
}

bool looksLikeWebPage(const QString& body)
{
    // Only the head of the answer is looked at, however long the answer is.
    static const QRegularExpression pageStart(
        QStringLiteral(R"(\A\s*(?:<!--.*?-->\s*)*<(?:!doctype\s+html|html)[\s>])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pageStart.match(QStringView(body).left(4096)).hasMatch();
}

bool isWebAddress(const QString& link)
{
    // White space is looked for in the raw text, because QUrl's tolerant parsing can mend a space
    // into "%20".
    if (link.isEmpty() || link.size() > MaxLinkLength || !isValidText(link) || hasSpaceOrControl(link)) {
        return false;
    }
    const QUrl url(link);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

SourceAnswer failedAnswer(AnswerStatus status, const QString& message)
{
    return SourceAnswer{status, {}, message};
}

void LinkCollector::take(const QString& link)
{
    if (!m_seen.contains(link)) {
        m_seen.insert(link);
        m_links.append(link);
    }
}

// Moves the links out, hence only for a collector that is given up.
SourceAnswer LinkCollector::answer(const QString& sourceName) &&
{
    if (m_links.isEmpty()) {
        return failedAnswer(AnswerStatus::NoLinks,
                            QStringLiteral("%1 answered, but with no links.").arg(sourceName));
    }
    return SourceAnswer{AnswerStatus::Links, std::move(m_links), {}};
}

} // namespace qv
