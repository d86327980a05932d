/*
 * Crawls the sites listed in the form up to three levels deep and gathers the addresses in
 * form.results. Each level feeds the next: spiderSites is crawled into level1, level1 into level2,
 * and level2 into results. Where the chosen depth ends, a level is appended to results without
 * being crawled. The filter is asked about each entry before it is crawled or appended, and the
 * work runs as steps and tests of the failure rule.
 */
#include "session/AdditionalSites.h"

#include "core/Context.h"
#include "core/ExpectedPages.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/TextSearch.h"
#include "core/WindowEffects.h"
#include "harvest/Harvesters.h"

#include <optional>
#include <vector>

namespace qv {

namespace {

// An unset filter refuses nothing, and the rule is then not consulted.
bool refused(FailureRule& rule, const CrawlFilter& mayCrawl, const QString& address)
{
    return mayCrawl && rule.test([&] { return !mayCrawl(address); });
}

QString withScheme(const QString& site)
{
    return containsText(site, QStringLiteral("http")) ? site : QStringLiteral("http://") + site;
}

// The pages of one crawl level. When the web fetches ahead, which entries
// the filter lets through is asked before the crawl and their pages are
// expected at once; else each entry is asked as its turn comes.
class LevelPages
{
public:
    LevelPages(Context& context, FailureRule& rule, const CrawlFilter& mayCrawl, const QStringList& entries)
        : m_rule(rule), m_mayCrawl(mayCrawl)
    {
        // Leaving here keeps m_allowed empty, which is how allowed() knows that it must ask the
        // filter itself.
        if (!context.web.fetchesAhead() || context.form.killProg.value() == 1) {
            return;
        }
        QStringList crawled;
        for (const QString& entry : entries) {
            // One flag is kept for each entry, refused ones included, so that an index into the
            // list is also an index into m_allowed; `crawled` holds only the allowed ones.
            m_allowed.push_back(!refused(rule, mayCrawl, entry));
            if (m_allowed.back()) {
                crawled << entry;
            }
        }
        m_expected.emplace(context.web, crawled);
    }

    // An answer given ahead is reused by index, without asking the filter again; `entry` matters
    // only when none was given.
    bool allowed(int index, const QString& entry) const
    {
        return size_t(index) < m_allowed.size() ? m_allowed[size_t(index)]
                                                : !refused(m_rule, m_mayCrawl, entry);
    }

private:
    FailureRule& m_rule;
    const CrawlFilter& m_mayCrawl;
    std::vector<bool> m_allowed;
    std::optional<ExpectedPages> m_expected;
};

void crawlSites(Context& context, FailureRule& rule, const CrawlFilter& mayCrawl)
{
    ListModel& sites = context.form.spiderSites;
    // Taken once, so the loops cover the same entries and index i means the same site in
    // `addresses` and in the list.
    const int count = sites.count();
    QStringList addresses;
    for (int i = 0; i < count; ++i) {
        addresses << withScheme(sites.at(i));
    }
    const LevelPages pages(context, rule, mayCrawl, addresses);
    for (int i = 0; i < count; ++i) {
        if (rule.test([&] { return !containsText(sites.at(i), QStringLiteral("http")); })) {
            // The form's own list is changed, and the filter, the crawl and the results below all
            // read the completed address from it.
            rule.step([&] { sites.replace(i, withScheme(sites.at(i))); });
        }
        if (!pages.allowed(i, sites.at(i))) {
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
    const LevelPages pages(context, rule, mayCrawl, level.entries());
    for (int i = 0; i < count; ++i) {
        if (!pages.allowed(i, level.at(i))) {
            continue;
        }
        // When `target` is the results list, as on the third level, what the crawl adds stands
        // before the entry itself.
        rule.step([&] { SpiderSite(context, level.at(i), target, mayCrawl); });
        rule.step([&] { context.form.results.append(level.at(i)); });
    }
}

// Nothing is fetched for these entries, so no pages are expected ahead, but the filter still
// decides which are listed.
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

// The field is read afresh on each call, so a depth changed during one level's crawl counts for
// the next test.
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

    // With depth 2, 2 > 1 crawls level1 into level2, then 2 > 2 fails and level2 is only appended.
    // With depth 1 both tests fail and both lists are appended as they stand.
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
