// HarvestEngineLinks on a large result page into an empty candidate list,
// beside a reference that differs only in its duplicate test: a linear scan
// of the list's entries for every link, as a list box without an index
// would need.

#include "support/QuietEffects.h"
#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "core/Pause.h"
#include "harvest/Harvesters.h"
#include "harvest/LinkScan.h"
#include "harvest/TokenSearch.h"
#include "support/memoryweb/MemoryWeb.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using qv::ListModel;

// Times the harvest of links from a synthetic engine page held in memory, so that neither a
// network nor pauses enter the figures. resultPage builds the page, timed runs one harvest over
// new state, and best repeats that and keeps the fastest run. The reference harvest applies its
// tests in a plain loop, and report compares both the time and the resulting list. The page is
// stored under this same address, which both harvests fetch.
const QString Query = QStringLiteral("http://search.yahoo.com/bin/search?p=acme");

class NoPause : public qv::Pause
{
public:
    void pauseOneSecond() override {}
};

// A result page of about `bytes` characters holding `links` distinct
// result links, each with the padding text an engine puts around a result.
QString resultPage(int links, int bytes)
{
    QString page = QStringLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>\n");
    page.reserve(bytes + 1024);
    // For 30,000 links in 5,000,000 characters this is 166 characters each. The longest link text
    // takes 134, so 32 characters of padding follow it; text that is already longer than its share
    // gets none.
    const int perLink = bytes / links;
    for (int i = 0; i < links; ++i) {
        const qsizetype start = page.size();
        // The second link is relative and has no colon, so it gives the scan a link to reject
        // beside each one it keeps.
        page += QStringLiteral(
                    "<li><a href=\"http://www%1.example.com/products/acme-%2.html\">Acme result %2</a> "
                    "<a href=\"/bin/more?p=acme&n=%2\">more</a><br>")
                    .arg(i % 911)
                    .arg(i);
        const qsizetype padding = perLink - (page.size() - start);
        if (padding > 0) {
            page += QString(padding, QLatin1Char('x'));
        }
        page += u'\n';
    }
    return page + QStringLiteral("</body></html>\n");
}

struct Run
{
    double seconds = 0;
    QStringList results;
    long long repaints = 0;
};

using Harvest = std::function<void(qv::Context&)>;

// Builds a new form for each run, because a list filled by an earlier run would turn each link
// into a duplicate.
Run timed(const QString& page, const Harvest& harvest)
{
    qv::MainForm form;
    qv::bench::QuietEffects effects;
    qv::test::MemoryWeb web;
    NoPause pause;
    qv::EngineHosts hosts;
    qv::Context context{form, effects, web, pause, hosts};
    // Neither site occurs in the page, so the exclusion test runs in full for the links that reach
    // it and removes none.
    form.excluded.append(QStringLiteral("friend.example.org"));
    form.excluded.append(QStringLiteral("partner.example.net"));
    web.setPage(Query, page);

    QElapsedTimer timer;
    timer.start();
    harvest(context);
    Run run;
    // The clock is read before the results are taken out, so that step is not timed.
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.results = form.results.entries();
    run.repaints = effects.repaints;
    return run;
}

// The same harvest with the duplicate test as a scan of the list's entries.
void referenceHarvest(qv::Context& context)
{
    const QString page = context.web.FetchPage(Query);
    ListModel& results = context.form.results;
    // These two carry the scan from one link to the next and so live outside the loop.
    qsizetype scanPosition = 1;
    qsizetype valueEnd = 0;
    QString link;
    while (qv::NextQuotedLink(QStringLiteral("href"), page, scanPosition, valueEnd, link)) {
        const qsizetype colon = link.indexOf(u':');
        if (colon < 0) {
            continue;
        }
        const QStringView scheme = QStringView(link).left(colon);
        if (scheme != u"http" && scheme != u"file") {
            continue;
        }
        if (qv::containsToken(link, QStringLiteral("yahoo"))) {
            continue;
        }
        // The links are distinct, so each scan walks the whole list so far: 30,000 links need
        // 30,000 x 29,999 / 2 = 449,985,000 comparisons.
        const QStringList& entries = results.entries();
        if (std::find(entries.begin(), entries.end(), link) != entries.end()) {
            continue;
        }
        const QStringList& sites = context.form.excluded.entries();
        if (std::any_of(sites.begin(), sites.end(),
                        [&](const QString& s) { return qv::containsToken(link, s); })) {
            continue;
        }
        results.append(link);
        context.effects.repaintList(results);
    }
}

void ours(qv::Context& context)
{
    qv::HarvestEngineLinks(context, Query, QStringLiteral("yahoo"));
}

// The fastest run is the one least disturbed by the rest of the machine. One run takes place even
// when rounds is below 1.
Run best(const QString& page, const Harvest& harvest, int rounds)
{
    Run fastest = timed(page, harvest);
    for (int i = 1; i < rounds; ++i) {
        Run run = timed(page, harvest);
        if (run.seconds < fastest.seconds) {
            fastest = std::move(run);
        }
    }
    return fastest;
}

void report(int links, int bytes, bool withReference)
{
    const QString page = resultPage(links, bytes);
    const Run our = best(page, ours, 5);
    std::printf("page %.2f MB (%lld characters), %d result links\n", page.size() / 1e6,
                static_cast<long long>(page.size()), links);
    std::printf("  HarvestEngineLinks (indexed duplicate test): %8.3f s, %lld entries, %lld repaints\n",
                our.seconds, static_cast<long long>(our.results.size()), our.repaints);
    if (withReference) {
        // One round is enough for the slow side. The comparison of the lists covers order as well
        // as content.
        const Run reference = best(page, referenceHarvest, 1);
        std::printf("  reference (linear duplicate scan):           %8.3f s, %lld entries, same list: %s\n",
                    reference.seconds, static_cast<long long>(reference.results.size()),
                    reference.results == our.results ? "yes" : "NO");
        std::printf("  speed-up: %.1fx\n", reference.seconds / our.seconds);
    }
}

} // namespace

// With "--no-reference" the slow reference is left out (for profiling).
int main(int argc, char** argv)
{
    const bool withReference = !(argc > 1 && std::strcmp(argv[1], "--no-reference") == 0);
    std::printf("Engine harvest into an empty `results` (goal: 5 MB, 30,000 links under 0.2 s)\n\n");
    report(30000, 5'000'000, withReference);
    // Links and characters double together from step to step, so a harvest of linear cost should
    // take about twice as long each time.
    std::printf("\nScaling (ours only):\n");
    report(7500, 1'250'000, false);
    report(15000, 2'500'000, false);
    report(30000, 5'000'000, false);
    return 0;
}
