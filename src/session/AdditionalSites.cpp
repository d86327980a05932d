#include "session/AdditionalSites.h"

#include "core/Context.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/TextSearch.h"
#include "core/WindowEffects.h"
#include "harvest/Harvesters.h"

namespace qv {

namespace {

bool refused(FailureRule& rule, const CrawlFilter& mayCrawl, const QString& address)
{
    return mayCrawl && rule.test([&] { return !mayCrawl(address); });
}

void crawlSites(Context& context, FailureRule& rule, const CrawlFilter& mayCrawl)
{
    ListModel& sites = context.form.spiderSites;
    const int count = sites.count();
    for (int i = 0; i < count; ++i) {
        if (rule.test([&] { return !containsText(sites.at(i), QStringLiteral("http")); })) {
            rule.step([&] { sites.replace(i, QStringLiteral("http://") + sites.at(i)); });
        }
        if (refused(rule, mayCrawl, sites.at(i))) {
            continue;
        }
        rule.step([&] { SpiderSite(context, sites.at(i), context.form.level1, mayCrawl); });
        rule.step([&] { context.form.results.append(sites.at(i)); });
    }
}

// Each entry of `level`, first crawled into `target` and then appended.
void crawlLevel(Context& context, FailureRule& rule, const ListModel& level, ListModel& target,
                const CrawlFilter& mayCrawl)
{
    const int count = level.count();
    for (int i = 0; i < count; ++i) {
        if (refused(rule, mayCrawl, level.at(i))) {
            continue;
        }
        rule.step([&] { SpiderSite(context, level.at(i), target, mayCrawl); });
        rule.step([&] { context.form.results.append(level.at(i)); });
    }
}

void appendLevel(Context& context, FailureRule& rule, const ListModel& level, const CrawlFilter& mayCrawl)
{
    const int count = level.count();
    for (int i = 0; i < count; ++i) {
        if (refused(rule, mayCrawl, level.at(i))) {
            continue;
        }
        rule.step([&] { context.form.results.append(level.at(i)); });
    }
}

bool depthAbove(Context& context, FailureRule& rule, int depth)
{
    return rule.test([&] { return toNumber(context.form.spiderLevel.text()) > depth; });
}

} // namespace

void CrawlAdditionalSites(Context& context, FailureRule& rule, const CrawlFilter& mayCrawl)
{
    MainForm& form = context.form;
    rule.step([&] { context.effects.setProgressLabel(QStringLiteral("Level 1")); });
    crawlSites(context, rule, mayCrawl);

    if (depthAbove(context, rule, 1)) {
        crawlLevel(context, rule, form.level1, form.level2, mayCrawl);
    } else {
        appendLevel(context, rule, form.level1, mayCrawl);
    }

    if (depthAbove(context, rule, 2)) {
        crawlLevel(context, rule, form.level2, form.results, mayCrawl);
    } else {
        appendLevel(context, rule, form.level2, mayCrawl);
    }
}

} // namespace qv
