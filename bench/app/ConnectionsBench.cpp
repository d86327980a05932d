// The whole `--batch` search, run as the program itself, over a loopback web
// of 50 hosts whose every answer comes after 100 ms, with 1, 4, 8, 10 and 16
// connections: its time beside the bound of the web's delay (requests x delay
// / connections), and the processor time of the program per candidate.
//
// --pages N: candidates in all (1,000 unless told); --connections A,B,...:
// the connection counts to run.

#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "support/ChildProcess.h"
#include "support/ServerPacing.h"
#include "support/TestFolders.h"
#include "support/loopback/LoopbackWeb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using qv::test::LoopbackWeb;

namespace {

// Measures how the run time of a separate batch process changes with its number of connections
// when the web, not the processor, is the slow part. A SlowWeb serves the pages from threads of
// this process, while runSearch stores a setup, starts the program against it and collects time,
// processor use and request counts in a Run. The settings have to be stored before the program
// starts, and the request logs are emptied before each run because the web is shared by them all.
// printRun then sets each result beside its delay bound and beside the first run.
constexpr int Hosts = 50;
constexpr int AnswerDelayMs = 100;
const QString Keyword = QStringLiteral("acme");

QString infoseekPath()
{
    return QStringLiteral("/Titles?qt=") + Keyword + QStringLiteral("&col=WW&sv=IS&ud4=1&nh=100");
}

// Fifty slow hosts; the engines live on the first, candidate i on host i % 50.
class SlowWeb
{
public:
    explicit SlowWeb(int pages)
    {
        QByteArray results;
        for (int host = 0; host < Hosts; ++host) {
            // Held by pointer, so a running web keeps its address while the vector grows.
            auto& web = m_webs.emplace_back(std::make_unique<LoopbackWeb>());
            // startInThread() stands on the left of && so that it is called for the remaining
            // hosts even after one has failed; m_started stays false from then on.
            m_started = web->startInThread() && m_started;
            web->pacing().setAnswerDelay([](const QByteArray&) { return AnswerDelayMs; });
        }
        for (int page = 0; page < pages; ++page) {
            LoopbackWeb& web = *m_webs[size_t(page % Hosts)];
            // Page 120, for example, is /site/page120.html on host 120 % 50 = 20.
            // pagesOnEngineHost() recognises candidate pages by the "/site/page" part, so the two
            // must change together.
            const QString path = QStringLiteral("/site/page%1.html").arg(page);
            results += "<li><a href=\"" + web.url(path).toUtf8() + "\">result</a>\n";
            web.setPage(path, "<html><body>A page about " + Keyword.toUtf8() + " number " +
                                  QByteArray::number(page) + "</body></html>");
        }
        m_webs.front()->setPage(infoseekPath(), results);
    }

    bool started() const { return m_started; }
    QString engineHost() const { return m_webs.front()->host(); }

    void clearLogs()
    {
        for (auto& web : m_webs) {
            web->clearLog();
        }
    }
    // Requests to the engines' host, and to all hosts.
    qsizetype engineRequests() const { return m_webs.front()->requests().size() - pagesOnEngineHost(); }
    qsizetype requests() const
    {
        qsizetype count = 0;
        for (const auto& web : m_webs) {
            count += web->requests().size();
        }
        return count;
    }

private:
    // The first host serves candidates as well as engine queries: with 1,000 pages it holds 1,000
    // / 50 = 20 of them. Subtracting their requests leaves the engines' share.
    qsizetype pagesOnEngineHost() const
    {
        qsizetype count = 0;
        for (const QByteArray& request : m_webs.front()->requests()) {
            count += request.contains("/site/page") ? 1 : 0;
        }
        return count;
    }

    std::vector<std::unique_ptr<LoopbackWeb>> m_webs;
    bool m_started = true;
};

void storeSetup(const SlowWeb& web, int connections)
{
    qv::SettingsStore store;
    qv::MainForm form;
    qv::EngineHosts hosts;
    // Each engine key leads to the first loopback host, so the queries stay on this machine.
    for (const QString& key : qv::EngineHosts::keys()) {
        hosts.setHost(key, web.engineHost());
    }
    form.trademarks.append(Keyword);
    form.timeOutAdjustSlider.setValue(5);
    saveSettings(store, form, hosts, nullptr);
    saveWebAccess(store, qv::WebAccessSettings{false, {}, connections});
    // The reader is another process, so the settings are synced before runSearch starts it.
    store.sync();
}

// User plus system time of child processes that have ended and been waited for. The total grows
// over the life of this process, so a run is the difference of two readings, the second taken
// after awaitChild. The loopback web's threads belong to this process and are not in it.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run
{
    int connections = 0;
    int exitCode = -1;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    qsizetype requests = 0;
    qsizetype engineRequests = 0;
    QString summary;
};

// One search over a fresh history, so every run fetches and stores the same.
Run runSearch(SlowWeb& web, int connections)
{
    qv::test::TestFolders folders;
    storeSetup(web, connections);
    web.clearLogs();
    Run run;
    run.connections = connections;
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    qv::test::startBatch(process, QStringLiteral(QUORVANE_BINARY), folders.work(),
                         {QStringLiteral("--connections"), QString::number(connections)});
    // Waits at most 30 x 60 x 1000 ms, which is 30 minutes.
    const qv::test::ChildOutcome outcome = qv::test::awaitChild(process, 30 * 60 * 1000);
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.cpuSeconds = childrenCpuSeconds() - cpuBefore;
    run.exitCode = outcome.exitCode;
    run.requests = web.requests();
    run.engineRequests = web.engineRequests();
    // Trimming comes first, since a final newline would otherwise make the last piece empty.
    run.summary = outcome.errorOutput.trimmed().split(QLatin1Char('\n')).last();
    return run;
}

QList<int> connectionCounts(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--connections"));
    if (at < 0 || at + 1 >= arguments.size()) {
        return {1, 4, 8, 10, 16};
    }
    QList<int> counts;
    for (const QString& count : arguments.at(at + 1).split(QLatin1Char(','))) {
        // Zero, negative numbers and text that is no number become 1, which keeps the division by
        // connections in printRun valid. The split yields at least one piece, so the returned list
        // is not empty and main can use its first and last run.
        counts << qBound(1, count.toInt(), qv::WebAccessSettings::MaxConnections);
    }
    return counts;
}

void printRun(const Run& run, int candidates, const Run& single)
{
    // With 1,060 requests, 100 ms and 10 connections the bound is 1,060 x 100 / 1000 / 10 = 10.6
    // s; a ratio of 1.00 would mean the connections were never idle.
    const double bound = double(run.requests) * AnswerDelayMs / 1000.0 / run.connections;
    const double cpuPerCandidate = run.cpuSeconds / candidates * 1e6;
    std::printf("  %2d: %8.2f s  bound %7.2f s  ratio %.2f  processor %7.1f us/candidate (%.2f of one)"
                "  requests %lld (%lld engine)  exit %d\n",
                run.connections, run.seconds, bound, run.seconds / bound, cpuPerCandidate,
                run.cpuSeconds / single.cpuSeconds, static_cast<long long>(run.requests),
                static_cast<long long>(run.engineRequests), run.exitCode);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype pagesAt = arguments.indexOf(QStringLiteral("--pages"));
    // At least one page for each host: --pages 10 gives 50.
    const int pages = pagesAt >= 0 && pagesAt + 1 < arguments.size()
                          ? qMax(Hosts, arguments.at(pagesAt + 1).toInt())
                          : 1000;
    SlowWeb web(pages);
    if (!web.started()) {
        std::printf("the loopback web did not start\n");
        return 1;
    }
    std::printf("Batch search, classic web, %d candidates on %d hosts, every answer after %d ms\n", pages,
                Hosts, AnswerDelayMs);
    std::printf("  connections: time, bound (requests x delay / connections), ratio, processor time\n");
    std::vector<Run> runs;
    for (int connections : connectionCounts(arguments)) {
        runs.push_back(runSearch(web, connections));
        // The first run is the yardstick for processor time, so the list should begin with 1 for
        // the "of one" figure to mean one connection.
        printRun(runs.back(), pages, runs.front());
        // Shows each line as its run ends, even when the output goes to a file or pipe.
        std::fflush(stdout);
    }
    std::printf("  summary of the last run: %s\n", qPrintable(runs.back().summary));
    std::printf("  goals: 10 connections within 1.2 of the bound; processor time per candidate within "
                "1.2 of one connection's\n");
    return 0;
}
