#include "session/AdditionalSites.h"

#include "core/Context.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/TextSearch.h"
#include "core/WindowEffects.h"
#include "harvest/Harvesters.h"

namespace qv {

namespace {

void crawlSites(Context& context, FailureRule& rule)
{
    ListModel& sites = context.form.spiderSites;
    const int count = sites.count();
    for (int i = 0; i < count; ++i) {
        if (rule.test([&] { return !containsText(sites.at(i), QStringLiteral("http")); })) {
            rule.step([&] { sites.replace(i, QStringLiteral("http://") + sites.at(i)); });
        }
        rule.step([&] { SpiderSite(context, sites.at(i), context.form.level1); });
        rule.step([&] { context.form.results.append(sites.at(i)); });
    }
}

// Each entry of `level`, first crawled into `target` and then appended.
void crawlLevel(Context& context, FailureRule& rule, const ListModel& level, ListModel& target)
{
    const int count = level.count();
    for (int i = 0; i < count; ++i) {
        rule.step([&] { SpiderSite(context, level.at(i), target); });
        rule.step([&] { context.form.results.append(level.at(i)); });
    }
}

void appendLevel(Context& context, FailureRule& rule, const ListModel& level)
{
    const int count = level.count();
    for (int i = 0; i < count; ++i) {
        rule.step([&] { context.form.results.append(level.at(i)); });
    }
}

bool depthAbove(Context& context, FailureRule& rule, int depth)
{
    return rule.test([&] { return toNumber(context.form.spiderLevel.text()) > depth; });
}

} // namespace

void CrawlAdditionalSites(Context& context, FailureRule& rule)
{
    MainForm& form = context.form;
    rule.step([&] { context.effects.setProgressLabel(QStringLiteral("Level 1")); });
    crawlSites(context, rule);

    if (depthAbove(context, rule, 1)) {
        crawlLevel(context, rule, form.level1, form.level2);
    } else {
        appendLevel(context, rule, form.level1);
    }

    if (depthAbove(context, rule, 2)) {
        crawlLevel(context, rule, form.level2, form.results);
    } else {
        appendLevel(context, rule, form.level2);
    }
}

} // namespace qv
