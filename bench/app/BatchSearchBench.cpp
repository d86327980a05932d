// A whole search (engine queries, verification of every candidate, history and
// report) over a loopback web, beside a blocking POSIX client making the same
// requests in the same run; and the peak memory of a search whose candidate
// list is full.

#include "../web/BlockingClient.h"
#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "core/Pause.h"
#include "report/ResultsReport.h"
#include "session/SearchSession.h"
#include "store/ResultsDatabase.h"
#include "support/QuietEffects.h"
#include "support/loopback/LoopbackWeb.h"
#include "verify/Verification.h"
#include "web/PageFetcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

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
        web.setPage(path, "<html><body>A page about " + keyword.toUtf8() + " number " + QByteArray::number(i) +
                              "</body></html>");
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
        qv::SearchSession session(context, [&] { return qv::VerifyResults(context, database, report); });
        QElapsedTimer clock;
        clock.start();
        session.Command1_Click();
        return double(clock.nsecsElapsed()) / 1e9;
    }

    qv::MainForm form;
    qv::bench::QuietEffects effects;
    qv::PageFetcher fetcher{form, effects};
    CountedPause pause;
    qv::EngineHosts hosts;
    qv::Context context{form, effects, fetcher, pause, hosts};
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

void benchFourKeywords()
{
    LoopbackWeb web;
    web.startInThread();
    QTemporaryDir folder(qEnvironmentVariable("BENCH_DIR", QDir::tempPath()) + QStringLiteral("/bench-XXXXXX"));
    Search search(web, folder.path());
    for (int k = 0; k < 4; ++k) {
        const QString keyword = QStringLiteral("acme%1").arg(k);
        publish(web, keyword, 250);
        search.form.trademarks.append(keyword);
    }
    const double ours = search.run();
    const QList<QByteArray> requests = web.requests();
    const double reference = replayBlocking(web, requests);

    std::printf("Batch search, 4 keywords, %d candidate pages (%lld requests in all)\n",
                int(search.form.results.count() - 4), static_cast<long long>(requests.size()));
    std::printf("  search (fetch, verify, history, report): %8.3f s, of which %d s the failure rule's pauses\n",
                ours, search.pause.count);
    std::printf("  blocking POSIX loop, same requests:      %8.3f s\n", reference);
    std::printf("  ratio: %.2f, %.2f without the pauses (goal: within 1.5)\n", ours / reference,
                (ours - search.pause.count) / reference);
    std::printf("  New This Time: %d pages\n\n", int(search.form.listNew.count() - 4));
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
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    benchFourKeywords();
    if (!arguments.contains(QStringLiteral("--no-full-list"))) {
        benchFullCandidateList();
    }
    return 0;
}
