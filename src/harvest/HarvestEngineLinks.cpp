/*
 * Filters candidate links into the form's results list from two sources: a fetched engine page
 * scanned link by link, or a ready-made list. Both go through appendCandidate, so the duplicate
 * and exclusion rules stay the same. The fetch runs before the quiet rule exists, so only the
 * appends and repaints are steps under it.
 */
#include "core/Context.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/PageSource.h"
#include "harvest/Harvesters.h"
#include "harvest/HrefLinks.h"
#include "harvest/LinkScan.h"
#include "harvest/TokenSearch.h"

#include <algorithm>

namespace qv {

namespace {

bool isExcluded(const QString& link, const ListModel& excluded)
{
    const QStringList& sites = excluded.entries();
    // A blank entry is passed over, so it excludes nothing.
    return std::any_of(sites.begin(), sites.end(),
                       [&](const QString& site) { return !site.isEmpty() && containsToken(link, site); });
}

void appendCandidate(Context& context, FailureRule& quiet, const QString& link)
{
    ListModel& results = context.form.results;
    // The list is consulted anew for each link, so a link repeated on one page is appended once.
    if (ListContains(results, link) || isExcluded(link, context.form.excluded)) {
        return;
    }
    AppendAndRepaint(quiet, context.effects, results, link);
}

} // namespace

QString HarvestEngineLinks(Context& context, const QString& address, const QString& engineTag)
{
    const QString page = context.web.FetchPage(address);
    FailureRule quiet(FailureRule::Quiet, context.pause);
    ForEachEngineLink(page, engineTag, [&](const QString& link) { appendCandidate(context, quiet, link); });
    return {};
}

void AppendCandidateLinks(Context& context, const QStringList& links)
{
    FailureRule quiet(FailureRule::Quiet, context.pause);
    for (const QString& link : links) {
        appendCandidate(context, quiet, link);
    }
}

} // namespace qv
