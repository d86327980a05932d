// Pages held ahead under many connections: 40 candidates of 60 MiB on 8
// servers (python3's http.server, run as children on 127.0.0.1), fetched
// through Prefetch over the modern fetch with 1, 10 and 16 connections. For
// each: the peak resident memory of this process, the requests the servers
// saw and the time. Prefetch holds its pages within 256 MiB; the one page
// being read and its decoding come on top.
//
// --pages N, --page-mib M, --connections A,B,...

#include "core/SilentEffects.h"
#include "support/PeakMemory.h"
#include "web/ModernFetcher.h"
#include "web/Prefetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qv;

namespace {

constexpr int Servers = 8;

// main never calls exec(), so whoever holds these effects gets this thread's pending events
// delivered, the fetches' among them, by calling this hook while it waits.
class EventEffects : public SilentEffects
{
public:
    void yieldToEvents() override { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10); }
};

// Lets Prefetch drive a ModernFetcher through the AsyncPageFetch interface. It borrows the fetcher
// by reference, so the fetcher must be declared first and outlive it, as in main's loop.
class ModernAsync : public AsyncPageFetch
{
public:
    explicit ModernAsync(ModernFetcher& fetcher) : m_fetcher(fetcher) {}
    void start(const QString& address, Completion completion) override
    {
        m_fetcher.start(address, [completion = std::move(completion)](const FetchResult& result) {
            FetchedPage page;
            page.text = result.text;
            // Only an Unchecked outcome passes its reason on. Any other outcome leaves the reason
            // null and hands over just the text, which is why main judges a page by its size.
            page.uncheckedReason = result.outcome == FetchOutcome::Unchecked ? result.reason : QString();
            completion(page);
        });
    }
    void cancelAll() override { m_fetcher.cancelAll(); }
    void setBodyRoom(BodyRoom room) override { m_fetcher.setBodyRoom(std::move(room)); }
    void resumeHeld() override { m_fetcher.resumeHeld(); }
    qsizetype bytesInFlight() const override { return m_fetcher.bytesInFlight(); }

private:
    ModernFetcher& m_fetcher;
};

// Takes the word after the first occurrence of the name. A name standing last keeps the fallback,
// while a word that is no number gives 0, as toInt() does.
int optionValue(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Connects and closes again without sending a request, so probing adds no GET line to the log that
// requestsIn counts.
bool listening(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    return probe.waitForConnected(200);
}

// http.server logs each request with its quoted request line, such as "GET /p3.html HTTP/1.1", so
// the opening quote and the method mark one request. A log that cannot be opened counts as 0.
int requestsIn(const QString& log)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("\"GET ")) : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int pages = optionValue(arguments, QStringLiteral("--pages"), 40);
    const int pageMiB = optionValue(arguments, QStringLiteral("--page-mib"), 60);
    QList<int> connectionCounts{1, 10, 16};
    const qsizetype at = arguments.indexOf(QStringLiteral("--connections"));
    if (at >= 0 && at + 1 < arguments.size()) {
        connectionCounts.clear();
        for (const QString& count : arguments.at(at + 1).split(u',')) {
            connectionCounts << count.toInt();
        }
    }

    QTemporaryDir root;
    QByteArray body = "<html>acme ";
    // The count is widened before the shift so that large sizes do not overflow int. For 60 MiB
    // the filler is 62,914,560 bytes, and the text around it adds 18.
    body += QByteArray(qsizetype(pageMiB) << 20, 'x') + "</html>";
    for (int page = 0; page < pages; ++page) {
        QFile file(root.filePath(QStringLiteral("p%1.html").arg(page)));
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) {
            std::fprintf(stderr, "cannot write the pages\n");
            return 1;
        }
    }
    // Gives the page-sized buffer back before anything is measured, since it would otherwise count
    // as resident memory.
    body.clear();
    std::vector<std::unique_ptr<QProcess>> servers;
    QList<quint16> ports;
    for (int server = 0; server < Servers; ++server) {
        // Steps of ten keep the eight ports of different process ids apart unless the ids agree
        // modulo 500. Process 1234 gives 18700 + 2340, so ports 21040 to 21047; the highest
        // possible is 23697.
        const quint16 port = quint16(18700 + server + (QCoreApplication::applicationPid() % 500) * 10);
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(root.path());
        process->setStandardErrorFile(root.filePath(QStringLiteral("log%1").arg(server)));
        process->start(QStringLiteral("python3"),
                       {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                        QStringLiteral("127.0.0.1"), QString::number(port)});
        servers.push_back(std::move(process));
        ports << port;
    }
    for (const quint16 port : ports) {
        // Python needs a moment before it accepts connections, so each port gets up to 50 probes
        // with 100 ms between them.
        for (int tries = 0; tries < 50 && !listening(port); ++tries) {
            QThread::msleep(100);
        }
    }
    QStringList addresses;
    for (int page = 0; page < pages; ++page) {
        // Pages go round the servers in turn: page 10 is asked of server 2, and 40 pages make five
        // for each. All servers share one folder, so any of them could serve any page.
        addresses << QStringLiteral("http://127.0.0.1:%1/p%2.html").arg(ports.at(page % Servers)).arg(page);
    }

    std::printf("%d pages of %d MiB on %d servers; resident before: %lld MiB\n", pages, pageMiB, Servers,
                static_cast<long long>(test::residentMemoryMiB()));
    // The logs keep growing over all runs, so each run reports the difference: 40 requests in the
    // first run and 80 logged after the second print as 40 and 40.
    int requestsBefore = 0;
    for (const int connections : connectionCounts) {
        EventEffects effects;
        ModernFetcher fetcher(ModernFetchSettings{{}, {}, 600'000});
        ModernAsync fetch(fetcher);
        // The peak is reset for each connection count; otherwise a later run would report the
        // highest peak of the runs before it.
        test::resetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        int arrived = 0;
        {
            // The inner scope destroys Prefetch before the logs are counted and before the fetch
            // and effects it was given.
            Prefetch prefetch(fetch, effects, connections);
            prefetch.expectPages(addresses);
            for (const QString& address : addresses) {
                // Shifting by 19 instead of 20 sets the bar at half a page: 31,457,280 for 60 MiB.
                // A whole page is well above it, and an empty or badly cut one is not counted.
                arrived += prefetch.FetchPage(address).size() > (qsizetype(pageMiB) << 19) ? 1 : 0;
            }
        }
        int requests = 0;
        for (int server = 0; server < Servers; ++server) {
            requests += requestsIn(root.filePath(QStringLiteral("log%1").arg(server)));
        }
        std::printf("%2d connections: %d of %d pages whole, %d requests, peak resident %lld MiB, %.1f s\n",
                    connections, arrived, pages, requests - requestsBefore,
                    static_cast<long long>(test::peakMemoryMiB()), double(clock.elapsed()) / 1000.0);
        std::fflush(stdout);
        requestsBefore = requests;
    }
    for (auto& server : servers) {
        server->kill();
        server->waitForFinished();
    }
    return 0;
}
