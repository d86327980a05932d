/*
 * Collects the links of one page into the target list. The page is fetched first, then each href
 * link goes through two independent tests. An absolute link is added when it is new and contains
 * the page's own address, and one without "http" in it is joined to that address and added. The
 * optional filter has the last word on both ways in.
 */
#include "core/Context.h"
#include "core/FailureRule.h"
#include "core/ListModel.h"
#include "core/PageSource.h"
#include "core/WindowEffects.h"
#include "harvest/Harvesters.h"
#include "harvest/HrefLinks.h"
#include "harvest/LinkScan.h"
#include "harvest/TokenSearch.h"

namespace qv {

namespace {

// Stands where the engine harvest tests the engine tag; no real link holds it.
const QString NoSiteTag = QStringLiteral("fhweliuhweialiuehgahliuhearer");

// Duplicates are compared exactly but the page address without regard to case, so a link that
// differs from an entry in case alone is still new.
bool isNewLinkInto(const QString& link, const QString& pageAddress, const ListModel& target)
{
    return IsHttpOrFileLink(link) && !containsToken(link, NoSiteTag) && !ListContains(target, link) &&
           containsToken(link, pageAddress);
}

} // namespace

QString SpiderSite(Context& context, const QString& pageAddress, ListModel& target,
                   const CrawlFilter& mayCrawl)
{
    const QString page = context.web.FetchPage(pageAddress);
    context.effects.setProgressLabel(QStringLiteral("Spidering ") + pageAddress);
    FailureRule quiet(FailureRule::Quiet, context.pause);
    ForEachHrefLink(page, [&](const QString& link) {
        // An empty filter keeps every address.
        const auto kept = [&](const QString& address) { return !mayCrawl || mayCrawl(address); };
        if (isNewLinkInto(link, pageAddress, target) && kept(link)) {
            quiet.step([&] { target.append(link); });
        }
        // A relative link is put behind the page's address as it stands, untested.
        if (!containsToken(link, QStringLiteral("http"))) {
            quiet.step([&] {
                const QString relative = pageAddress + u'/' + link;
                if (kept(relative)) {
                    target.append(relative);
                }
            });
        }
    });
    quiet.step([&] { context.effects.repaintList(target); });
    return {};
}

} // namespace qv
