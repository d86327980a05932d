// The evidence archive's cost: the whole `--batch` search on the modern web,
// run as the program itself, over a loopback web of 25 hosts whose every
// answer comes after 100 ms, with 10 connections, once with the archive off
// (the reference) and once on, in turns, each over a fresh history so that
// every page is New This Time and kept. Prints each run's time, the cost of
// the archive beside the reference and the archive's size per page.
//
// --pages N: pages in all (1,000 unless told); --rounds N: off/on pairs (2).

#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/EvidenceSettings.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "sources/StoredSources.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"
#include "support/httpweb/HttpLoopbackWeb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using qv::test::HttpLoopbackWeb;

namespace {

constexpr int Hosts = 25;
constexpr int AnswerDelayMs = 100;
constexpr int Connections = 10;

// A page of about 6 KB, the size of a short article's markup.
QByteArray pageBody(int page)
{
    QByteArray body = "<html><head><title>Page " + QByteArray::number(page) + "</title></head><body>\n";
    // Paragraph 20 alone has the keyword that storeSetup stores, so each page mentions it once,
    // about halfway down.
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        body += "<p>Paragraph " + QByteArray::number(paragraph) + " of page " + QByteArray::number(page) +
                ", where the text goes on about kettles and " + (paragraph == 20 ? "acme" : "others") +
                " for a while.</p>\n";
    }
    return body + "</body></html>\n";
}

// One server per host, each on its own port, with the pages dealt out among them. The first server
// also answers the search query with a JSON list of all the pages.
class SlowWeb
{
public:
    explicit SlowWeb(int pages)
    {
        for (int host = 0; host < Hosts; ++host) {
            auto& web = m_webs.emplace_back(std::make_unique<HttpLoopbackWeb>());
            m_ports.push_back(web->listenPlain());
            // A port of 0 counts as a failed start, and one failure keeps m_started false whatever
            // the later servers do.
            m_started = m_started && m_ports.back() != 0;
            // The query itself is answered at once; the delay applies to requests without
            // "/search?", which here means the pages.
            web->pacing.setAnswerDelay(
                [](const QByteArray& request) { return request.contains("/search?") ? 0 : AnswerDelayMs; });
        }
        QByteArray results = "{\"results\":[";
        for (int page = 0; page < pages; ++page) {
            // Neighbouring results go to different hosts: page 0 is on host 0, page 24 on host 24,
            // page 25 on host 0 again.
            const int host = page % Hosts;
            const QString path = QStringLiteral("/site/page%1.html").arg(page);
            m_webs[size_t(host)]->setPage(path, pageBody(page));
            results +=
                (page == 0 ? "" : ",") +
                ("{\"url\":\"" +
                 qv::test::loopbackUrl(QStringLiteral("http"), m_ports[size_t(host)], path).toUtf8() + "\"}");
        }
        // The path is registered with its query string, so it has to equal what sourceAddress()
        // gives once {query} is replaced by the stored keyword. Change the keyword here, in
        // pageBody and in storeSetup together.
        m_webs.front()->setPage(QStringLiteral("/search?q=acme&format=json"), results + "]}",
                                "application/json");
    }

    bool started() const { return m_started; }
    QString sourceAddress() const
    {
        return qv::test::loopbackUrl(QStringLiteral("http"), m_ports.front(),
                                     QStringLiteral("/search?q={query}&format=json"));
    }

private:
    // The servers are held by pointer, so they stay where they are while the vector grows. The
    // port at an index in m_ports belongs to the server at the same index here.
    std::vector<std::unique_ptr<HttpLoopbackWeb>> m_webs;
    std::vector<quint16> m_ports;
    bool m_started = true;
};

// Writes the settings the child process will start from. The two sides of a pair differ in the
// archive flag alone, so the difference in time can be put down to the archive.
void storeSetup(const SlowWeb& web, bool archive)
{
    qv::SettingsStore store;
    qv::MainForm form;
    qv::EngineHosts hosts;
    form.trademarks.append(QStringLiteral("acme"));
    form.timeOutAdjustSlider.setValue(10);
    saveSettings(store, form, hosts, nullptr);
    saveWebAccess(store, qv::WebAccessSettings{true, {}, Connections});
    qv::saveSearchSources(store, {qv::SearchSource{QStringLiteral("bench"), qv::SourceKind::SearxngJson,
                                                   web.sourceAddress(), true}});
    qv::EvidenceSettings evidence;
    evidence.archive = archive;
    saveEvidence(store, evidence);
    // The reader is another process, so the settings have to be written out before it is started.
    store.sync();
}

struct Run
{
    bool archive = false;
    double seconds = 0.0;
    qint64 evidenceBytes = 0;
    QString summary;
    int exitCode = -1;
};

// The folders come first, because storeSetup writes into the surroundings they set up, and they
// stay in scope until the evidence has been measured. New folders for each run keep one run's
// history from the next.
Run runSearch(const SlowWeb& web, bool archive)
{
    qv::test::TestFolders folders;
    storeSetup(web, archive);
    Run run;
    run.archive = archive;
    // The clock covers the whole life of the child, its start and exit included, but neither the
    // setup before it nor the sizing of the evidence after it.
    QElapsedTimer clock;
    clock.start();
    const qv::test::ChildOutcome outcome =
        qv::test::runBatchChild(QStringLiteral(QUORVANE_BINARY), folders.work());
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.exitCode = outcome.exitCode;
    run.summary = qv::test::batchSummary(outcome);
    // A missing evidence folder lists no files, so a run without one reports 0 bytes. Files in
    // subfolders are not counted.
    for (const QFileInfo& file :
         QDir(folders.work() + QStringLiteral("/evidence")).entryInfoList(QDir::Files)) {
        run.evidenceBytes += file.size();
    }
    return run;
}

// Falls back when the option is absent or is the last argument. Text that is not a number reads as
// 0, which main raises to its minimum.
int optionValue(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Takes a copy to sort. With an even number of values it gives the upper of the middle two: 9 and
// 11 give 11, which matters with the default of two rounds. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // At least one page per host, so that no server stands idle.
    const int pages = qMax(Hosts, optionValue(arguments, QStringLiteral("--pages"), 1000));
    const int rounds = qMax(1, optionValue(arguments, QStringLiteral("--rounds"), 2));
    const SlowWeb web(pages);
    if (!web.started()) {
        std::printf("the loopback web did not start\n");
        return 1;
    }
    std::printf("Batch search, modern web, %d pages on %d hosts, every answer after %d ms, %d connections\n",
                pages, Hosts, AnswerDelayMs, Connections);
    std::vector<double> off;
    std::vector<double> on;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const bool archive : {false, true}) {
            const Run run = runSearch(web, archive);
            (archive ? on : off).push_back(run.seconds);
            // Keeps the size from the latest run with the archive on; a run with it off leaves the
            // figure alone.
            bytes = archive ? run.evidenceBytes : bytes;
            std::printf("  archive %-3s %7.2f s  evidence %9lld bytes  exit %d  %s\n", archive ? "on" : "off",
                        run.seconds, static_cast<long long>(run.evidenceBytes), run.exitCode,
                        qPrintable(run.summary));
            std::fflush(stdout);
        }
    }
    const double reference = median(off);
    const double archived = median(on);
    // With medians of 10.00 s off and 10.50 s on, this prints +5.0 %.
    std::printf("  median: off %.2f s (the reference), on %.2f s: the archive costs %+.1f %%\n", reference,
                archived, (archived / reference - 1.0) * 100.0);
    // The divisor is the number of pages published, so the figure is right per page kept only when
    // the search kept them all; the summary printed for each run helps to check that.
    std::printf("  size: %.0f bytes per page kept (request, response and metadata record, gzip)\n",
                double(bytes) / pages);
    std::printf("  goal: the archive costs at most 10 %%\n");
    return 0;
}
