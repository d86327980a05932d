// Sequential FetchPage of many small pages beside a blocking POSIX client
// doing the same requests, a large page both ways, and the processor time a
// fetch uses while it waits on a stalled server.

#include "BlockingClient.h"
#include "core/MainForm.h"
#include "support/RecordingEffects.h"
#include "support/loopback/LoopbackWeb.h"
#include "web/PageFetcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using qv::test::Fault;
using qv::test::LoopbackWeb;

namespace {

constexpr int pageCount = 1000;
constexpr int rounds = 5;

// The window's effects without the recording, so the fetcher is timed alone.
class QuietEffects : public qv::test::RecordingEffects
{
public:
    void setStatusText(const QString&) override {}
    void repaintStatusBar() override {}
};

QString pathOf(int i)
{
    return QStringLiteral("/page/%1.html").arg(i);
}

// The length grows with the digits of i: 1,033 bytes for page 0 and 1,035 for page 999.
QByteArray bodyOf(int i)
{
    return QByteArray("<html><body>page ") + QByteArray::number(i) + ' ' + QByteArray(1000, 'x') +
           "</body></html>";
}

// Counts the time of all threads in the process, so the server's thread is part of any figure
// taken from it.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Takes a copy, so the caller's order survives the sort. The list must not be empty. Five rounds
// give index 2, the third smallest; an even count would give the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Pages per turn. pageCount has to be a multiple of it, or the last turn of a round would ask for
// pages that were never set; 1000 / 50 gives each client 20 turns a round.
constexpr int batchSize = 50;

// Returns the seconds for pages [first, first + batchSize) and adds their sizes to the caller's
// running total, which keeps growing over all rounds.
double timeFetcher(qv::PageFetcher& fetcher, const LoopbackWeb& web, int first, qint64& bytes)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = first; i < first + batchSize; ++i) {
        bytes += fetcher.FetchPage(web.url(pathOf(i))).size();
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

double timeBlocking(const LoopbackWeb& web, int first, qint64& bytes)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = first; i < first + batchSize; ++i) {
        // A request line without an HTTP version, as in HTTP/0.9, where the answer is the bare
        // body and closing the connection ends it. That suits a client that reads to the end and
        // counts body bytes.
        bytes += blockingFetch(web.port(), "GET " + pathOf(i).toLatin1() + "\r\n\r\n").size();
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void benchSmallPages(qv::PageFetcher& fetcher, LoopbackWeb& web)
{
    for (int i = 0; i < pageCount; ++i) {
        web.setPage(pathOf(i), bodyOf(i));
    }
    // Both clients take turns in small batches, so a busy moment of the
    // machine falls on both alike.
    std::vector<double> ours;
    std::vector<double> reference;
    qint64 ourBytes = 0;
    qint64 referenceBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        double ourRound = 0;
        double referenceRound = 0;
        // One pass asks for every page once per client. The 20 batch times are added up to a
        // single figure, so the median and the best below are over whole rounds, not over batches.
        for (int first = 0; first < pageCount; first += batchSize) {
            ourRound += timeFetcher(fetcher, web, first, ourBytes);
            referenceRound += timeBlocking(web, first, referenceBytes);
        }
        ours.push_back(ourRound);
        reference.push_back(referenceRound);
    }
    const double ourMedian = median(ours);
    const double referenceMedian = median(reference);
    const double ourBest = *std::min_element(ours.begin(), ours.end());
    const double referenceBest = *std::min_element(reference.begin(), reference.end());
    std::printf("%d small pages (%lld bytes each), sequential, server on its own thread, %d rounds:\n",
                pageCount, static_cast<long long>(bodyOf(0).size()), rounds);
    std::printf("                         median     (per page)   best\n");
    std::printf("  FetchPage              %7.3f s  (%6.1f us)  %7.3f s\n", ourMedian,
                ourMedian * 1e6 / pageCount, ourBest);
    std::printf("  blocking POSIX socket  %7.3f s  (%6.1f us)  %7.3f s\n", referenceMedian,
                referenceMedian * 1e6 / pageCount, referenceBest);
    // Below 1 FetchPage is the faster one; 0.13 s against 0.10 s would print 1.30, just within the
    // goal.
    std::printf("  ratio                  %7.2f                 %7.2f     (goal: at most 1.30)\n",
                ourMedian / referenceMedian, ourBest / referenceBest);
    // One side counts decoded text and the other raw bytes. The totals can be compared because the
    // pages are plain ASCII, one character for each byte.
    std::printf("  bytes received: %lld and %lld (must match)\n\n", static_cast<long long>(ourBytes),
                static_cast<long long>(referenceBytes));
}

void benchLargePage(qv::PageFetcher& fetcher, LoopbackWeb& web)
{
    // 20,971,520 bytes, one ASCII letter throughout, so the decoded text has the same length as
    // the body.
    const QByteArray body(20 * 1024 * 1024, 'b');
    web.setPage(QStringLiteral("/large"), body);
    QElapsedTimer clock;
    clock.start();
    const qsizetype ourSize = fetcher.FetchPage(web.url(QStringLiteral("/large"))).size();
    const double ours = double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    const qsizetype referenceSize = blockingFetch(web.port(), "GET /large\r\n\r\n").size();
    const double reference = double(clock.nsecsElapsed()) / 1e9;
    std::printf("One page of 20 MB (decoded to text included for FetchPage):\n");
    std::printf("  FetchPage              %8.3f s  (%lld bytes)\n", ours, static_cast<long long>(ourSize));
    std::printf("  blocking POSIX socket  %8.3f s  (%lld bytes)\n\n", reference,
                static_cast<long long>(referenceSize));
}

void benchStalledWait(qv::MainForm& form, qv::PageFetcher& fetcher, LoopbackWeb& web)
{
    web.setFault(QStringLiteral("/stalled"), Fault::Stall);
    // The setting stays on the form after this function, so a measurement added behind this one
    // would run with it as well.
    form.timeOutAdjustSlider.setValue(2);
    QElapsedTimer clock;
    // Processor time is read before the clock starts and again after the wall time is taken, so it
    // spans slightly more than the wall time and the share is not understated. 0.04 s of processor
    // time over 4 s prints as 1.00 %.
    const double cpuBefore = processCpuSeconds();
    clock.start();
    fetcher.FetchPage(web.url(QStringLiteral("/stalled")));
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    std::printf("A fetch waiting on a stalled server (T = 2 s, so 2 x T = 4 s):\n");
    std::printf(
        "  wall time %.3f s, processor time of the whole process %.4f s = %.2f %% (goal: under 2 %%)\n", wall,
        cpu, 100.0 * cpu / wall);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LoopbackWeb web;
    // The blocking client holds the main thread in read(), so the server needs a thread of its
    // own; on this one the answer could never be sent.
    if (!web.startInThread()) {
        std::fprintf(stderr, "the loopback web did not start\n");
        return 1;
    }
    qv::MainForm form;
    QuietEffects effects;
    qv::PageFetcher fetcher(form, effects);
    benchSmallPages(fetcher, web);
    benchLargePage(fetcher, web);
    benchStalledWait(form, fetcher, web);
    return 0;
}
