/*
 * Walks the quoted values after "href" in a page and filters them by scheme and engine tag.
 * ForEachEngineLink() wraps the caller's function in that filter and hands it to
 * ForEachHrefLink(), so links reach the caller one at a time, without a list being built. The
 * checks see a link after the trailing-slash rule has run on it.
 */
#include "harvest/HrefLinks.h"

#include "core/FailureRule.h"
#include "core/ListModel.h"
#include "core/WindowEffects.h"
#include "harvest/LinkScan.h"
#include "harvest/TokenSearch.h"

namespace qv {

void ForEachHrefLink(const QString& page, const std::function<void(const QString& link)>& take)
{
    const QString token = QStringLiteral("href");
    // Positions count from 1. In href="a/" the first call sets scanPosition to 7 and valueEnd to
    // 8; the next search starts at 7, inside the value just taken, not after it.
    qsizetype scanPosition = 1;
    qsizetype valueEnd = 0;
    QString link;
    do {
        if (!NextQuotedLink(token, page, scanPosition, valueEnd, link)) {
            break;
        }
        // A link passed over here does not end the walk; one of exactly 65536 characters is still
        // taken, a slash added by the rule included.
        if (link.size() <= MaxLinkLength && link.isValidUtf16()) {
            take(link);
        }
        // A link taken is never empty: the trailing-slash rule turns "" into "/".
    } while (scanPosition > 1 && valueEnd > 0 && !link.isEmpty());
}

bool IsHttpOrFileLink(const QString& link)
{
    const qsizetype colon = link.indexOf(u':');
    if (colon < 0) {
        return false;
    }
    // The whole text before the colon is compared, so "https" is not taken for "http", and "HTTP"
    // fails on letter case.
    const QStringView scheme = QStringView(link).left(colon);
    return scheme == u"http" || scheme == u"file";
}

bool IsWebOrFileLink(const QString& link)
{
    return IsHttpOrFileLink(link) || link.startsWith(QLatin1String("https:"));
}

bool IsEngineLink(const QString& link, const QString& engineTag, EngineLinkSchemes schemes)
{
    const bool schemeKept =
        schemes == EngineLinkSchemes::WithHttps ? IsWebOrFileLink(link) : IsHttpOrFileLink(link);
    // The tag counts wherever it stands in the link and in whatever letter case.
    return schemeKept && !containsToken(link, engineTag);
}

void ForEachEngineLink(const QString& page, const QString& engineTag,
                       const std::function<void(const QString& link)>& take, EngineLinkSchemes schemes)
{
    ForEachHrefLink(page, [&](const QString& link) {
        if (IsEngineLink(link, engineTag, schemes)) {
            take(link);
        }
    });
}

void AppendAndRepaint(FailureRule& rule, WindowEffects& effects, ListModel& list, const QString& link)
{
    rule.step([&] { list.append(link); });
    rule.step([&] { effects.repaintList(list); });
}

} // namespace qv
