/*
 * Fetches a newsgroup result page and appends to the form's results the links that lead to single
 * articles. Unlike the engine harvest, it does not consult the excluded sites.
 */
#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/PageSource.h"
#include "harvest/Harvesters.h"
#include "harvest/HrefLinks.h"
#include "harvest/LinkScan.h"
#include "harvest/TokenSearch.h"

namespace qv {

QString HarvestNewsLinks(Context& context, const QString& address, const QString& filterText)
{
    const QString page = context.web.FetchPage(address);
    // The newsgroup search serves its single articles under its own host.
    const QString articlePath =
        context.hosts.host(QStringLiteral("dejanews")) + QStringLiteral("/getdoc.xp?");
    ListModel& results = context.form.results;
    FailureRule quiet(FailureRule::Quiet, context.pause);
    ForEachHrefLink(page, [&](const QString& link) {
        // A link is dropped at the first test it fails. ListContains also sees links appended
        // earlier in this scan, so repeats within the page go too.
        if (!IsHttpOrFileLink(link) || containsToken(link, filterText) || ListContains(results, link) ||
            !containsToken(link, articlePath)) {
            return;
        }
        AppendAndRepaint(quiet, context.effects, results, link);
    });
    return {};
}

} // namespace qv
