// A whole search (engine queries, verification of every candidate, history and
// report) over a loopback web, beside a blocking POSIX client making the same
// requests in the same run, for 4 keywords with 1,000 and with 3,000 pages,
// with the system calls of each per candidate; and the peak memory of a
// search whose candidate list is full.

#include "../web/BlockingClient.h"
#include "app/HeadlessApplication.h"
#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "core/Pause.h"
#include "report/ResultsReport.h"
#include "session/SearchSession.h"
#include "store/ResultsDatabase.h"
#include "support/QuietEffects.h"
#include "support/SyscallCount.h"
#include "support/loopback/LoopbackWeb.h"
#include "verify/HistoryFailures.h"
#include "verify/Verification.h"
#include "web/PageFetcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <vector>

using qv::test::LoopbackWeb;

namespace {

QString infoseekPath(const QString& keyword)
{
    return QStringLiteral("/Titles?qt=") + keyword + QStringLiteral("&col=WW&sv=IS&ud4=1&nh=100");
}

// Infoseek lists `pages` pages for the keyword, each of which mentions it.
void publish(LoopbackWeb& web, const QString& keyword, int pages)
{
    QByteArray results;
    for (int i = 0; i < pages; ++i) {
        const QString path = QStringLiteral("/%1/page%2.html").arg(keyword).arg(i);
        results += "<li><a href=\"" + web.url(path).toUtf8() + "\">result</a>\n";
        web.setPage(path, "<html><body>A page about " + keyword.toUtf8() + " number " +
                              QByteArray::number(i) + "</body></html>");
    }
    web.setPage(infoseekPath(keyword), results);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The real one-second pause, counted, so the report can tell the failure
// rule's pauses apart from the work.
class CountedPause : public qv::ClockPause
{
public:
    void pauseOneSecond() override
    {
        ++count;
        qv::ClockPause::pauseOneSecond();
    }
    int count = 0;
};

// The fetcher with a stopwatch, so the report can tell fetching from the rest.
class TimedWeb : public qv::PageSource
{
public:
    explicit TimedWeb(qv::PageSource& web) : m_web(web) {}
    QString FetchPage(const QString& address) override
    {
        QElapsedTimer clock;
        clock.start();
        QString page = m_web.FetchPage(address);
        seconds += double(clock.nsecsElapsed()) / 1e9;
        return page;
    }
    double seconds = 0.0;

private:
    qv::PageSource& m_web;
};

struct Search
{
    explicit Search(LoopbackWeb& web, const QString& folder)
        : report(folder + QStringLiteral("/results.html"))
    {
        for (const QString& key : qv::EngineHosts::keys()) {
            hosts.setHost(key, web.host());
        }
        form.timeOutAdjustSlider.setValue(5);
        database.open(folder + QStringLiteral("/QVN.mdb"));
    }

    double run()
    {
        qv::SearchSession session(
            context, [&] { return qv::VerifyResults(context, database, report, historyFailures); });
        QElapsedTimer clock;
        clock.start();
        session.Command1_Click();
        return double(clock.nsecsElapsed()) / 1e9;
    }

    qv::HistoryFailures historyFailures;
    qv::MainForm form;
    qv::bench::QuietEffects effects;
    qv::PageFetcher fetcher{form, effects};
    TimedWeb web{fetcher};
    CountedPause pause;
    qv::EngineHosts hosts;
    qv::Context context{form, effects, web, pause, hosts};
    qv::ResultsDatabase database;
    qv::ResultsReport report;
};

double replayBlocking(const LoopbackWeb& web, const QList<QByteArray>& requests)
{
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray& request : requests) {
        blockingFetch(web.port(), request);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

// The processor time of the calling thread: what a side costs apart from
// the time it waits, so less at the mercy of how fast the other threads wake.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The calls of one name that come at least once every other candidate, most first.
void printPerCandidate(const char* what, const qv::bench::SyscallCounts& counts, int candidates)
{
    std::printf("  system calls per candidate, %s: %.1f\n", what,
                double(qv::bench::totalOf(counts)) / candidates);
    std::vector<std::pair<long, std::string>> rows;
    for (const auto& [name, calls] : counts) {
        if (2 * calls >= candidates) {
            rows.emplace_back(calls, name);
        }
    }
    std::sort(rows.rbegin(), rows.rend());
    std::printf("   ");
    for (const auto& [calls, name] : rows) {
        std::printf(" %s %.1f", name.c_str(), double(calls) / candidates);
    }
    std::printf("\n");
}

// Each round is a first search over a fresh history, so every round does the
// same work: 4 x pagesPerKeyword new pages, then the blocking loop replays
// its requests at once. The ratio is taken within each round, so that the two
// sides of a ratio see the machine in the same state. A last round of each
// side runs with strace counting its system calls, and is not timed.
void benchFourKeywords(int pagesPerKeyword, int rounds)
{
    LoopbackWeb web;
    web.startInThread();
    QStringList keywords;
    for (int k = 0; k < 4; ++k) {
        keywords << QStringLiteral("acme%1").arg(k);
        publish(web, keywords.last(), pagesPerKeyword);
    }
    auto freshFolder = [] {
        return std::make_unique<QTemporaryDir>(qEnvironmentVariable("BENCH_DIR", QDir::tempPath()) +
                                               QStringLiteral("/bench-XXXXXX"));
    };

    std::vector<double> searches;
    std::vector<double> blocking;
    std::vector<double> fetching;
    std::vector<double> ratios;
    std::vector<double> searchCpu;
    std::vector<double> blockingCpu;
    int pauses = 0;
    int candidates = 0;
    qsizetype requestCount = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto folder = freshFolder();
        Search search(web, folder->path());
        for (const QString& keyword : keywords) {
            search.form.trademarks.append(keyword);
        }
        web.clearLog();
        const double cpuBefore = threadCpuSeconds();
        searches.push_back(search.run() - search.pause.count);
        searchCpu.push_back(threadCpuSeconds() - cpuBefore);
        fetching.push_back(search.web.seconds);
        pauses = search.pause.count;
        candidates = int(search.form.listNew.count()) - 4;
        const QList<QByteArray> requests = web.requests();
        requestCount = requests.size();
        const double cpuBetween = threadCpuSeconds();
        blocking.push_back(replayBlocking(web, requests));
        blockingCpu.push_back(threadCpuSeconds() - cpuBetween);
        ratios.push_back(searches.back() / blocking.back());
    }

    qv::bench::SyscallCounts ourCalls;
    qv::bench::SyscallCounts referenceCalls;
    {
        const auto folder = freshFolder();
        Search search(web, folder->path());
        for (const QString& keyword : keywords) {
            search.form.trademarks.append(keyword);
        }
        web.clearLog();
        {
            qv::bench::SyscallCount count;
            search.run();
            ourCalls = count.finish();
        }
        const QList<QByteArray> requests = web.requests();
        qv::bench::SyscallCount count;
        replayBlocking(web, requests);
        referenceCalls = count.finish();
    }

    const double ours = median(searches);
    const double reference = median(blocking);
    std::printf("Batch search, 4 keywords, %d new pages (%lld requests), median of %d rounds\n", candidates,
                static_cast<long long>(requestCount), rounds);
    std::printf(
        "  search (fetch, verify, history, report): %8.3f s (plus %d s of the failure rule's pauses)\n", ours,
        pauses);
    std::printf("    of which FetchPage:                   %8.3f s\n", median(fetching));
    std::printf("  blocking POSIX loop, same requests:      %8.3f s\n", reference);
    std::printf("  ratio within each round: median %.2f, from %.2f to %.2f (goal: within 1.5)\n",
                median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf(
        "  processor time of the calling thread per candidate: search %.1f us, blocking loop %.1f us\n",
        median(searchCpu) / candidates * 1e6, median(blockingCpu) / candidates * 1e6);
    if (ourCalls.empty() || referenceCalls.empty()) {
        std::printf("  system calls: not counted (strace could not attach)\n\n");
        return;
    }
    printPerCandidate("search", ourCalls, candidates);
    printPerCandidate("blocking loop", referenceCalls, candidates);
    std::printf("\n");
}

void benchFullCandidateList()
{
    LoopbackWeb web;
    web.startInThread();
    QTemporaryDir folder;
    Search search(web, folder.path());
    const int pages = qv::ListModel::MaxEntries - 1; // and the keyword line
    publish(web, QStringLiteral("acme"), pages);
    search.form.trademarks.append(QStringLiteral("acme"));
    const long before = peakKilobytes();
    const double seconds = search.run();
    std::printf("Search whose candidate list reaches %d entries\n", int(search.form.results.count()));
    std::printf("  time: %.2f s, pages confirmed: %d\n", seconds, int(search.form.listNew.count() - 1));
    std::printf("  peak resident memory: %.1f MiB (%.1f MiB before the search, with the test web's pages)\n",
                double(peakKilobytes()) / 1024.0, double(before) / 1024.0);
}

} // namespace

int main(int argc, char* argv[])
{
    qv::HeadlessApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds =
        roundsAt >= 0 && roundsAt + 1 < arguments.size() ? arguments.at(roundsAt + 1).toInt() : 9;
    benchFourKeywords(250, qMax(1, rounds));
    benchFourKeywords(750, qMax(1, rounds));
    if (!arguments.contains(QStringLiteral("--no-full-list"))) {
        benchFullCandidateList();
    }
    return 0;
}
