// 3,000 small pages fetched one after another from one loopback server: the
// modern fetch over http and https, the page fetcher over http, and curl
// (one process, keeping its connection as the modern fetch does) over both.

#include "core/MainForm.h"
#include "support/QuietEffects.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/TestCertificates.h"
#include "web/ModernFetcher.h"
#include "web/ModernPageSource.h"
#include "web/PageFetcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using qv::test::HttpLoopbackWeb;
using qv::test::loopbackUrl;
using qv::test::TestCertificates;

namespace {

constexpr int pageCount = 3000;

QString pathOf(int i)
{
    return QStringLiteral("/page/%1.html").arg(i);
}

QByteArray bodyOf(int i)
{
    return "<html><body>page " + QByteArray::number(i) + ' ' + QByteArray(1000, 'x') + "</body></html>";
}

// Seconds and bytes of one whole run over all pages, not of a single page; report() does the
// division.
struct Timing
{
    double seconds = 0;
    qint64 bytes = 0;
};

// Calls fetchOne for pages 0 to 2,999 in order and adds up the sizes it returns. Both fetchers go
// through the same wrapper, so its small cost falls on each alike.
Timing timeFetches(const std::function<qint64(int)>& fetchOne)
{
    QElapsedTimer clock;
    clock.start();
    Timing timing;
    for (int i = 0; i < pageCount; ++i) {
        timing.bytes += fetchOne(i);
    }
    timing.seconds = double(clock.nsecsElapsed()) / 1e9;
    return timing;
}

// curl over every page in one run, each written to /dev/null; the bytes are
// those curl reports having downloaded.
Timing timeCurl(const QString& scheme, quint16 port, const QString& caFile, const QTemporaryDir& folder)
{
    // The scheme in the name keeps the http list and the https list apart in the shared folder.
    const QString listFile = folder.filePath(scheme + QStringLiteral(".curl"));
    QFile list(listFile);
    if (!list.open(QIODevice::WriteOnly)) {
        return {};
    }
    for (int i = 0; i < pageCount; ++i) {
        // Each address is followed by its own output line. Without one curl would write that page
        // to standard output, among the sizes that are summed below.
        list.write("url = \"" + loopbackUrl(scheme, port, pathOf(i)).toLatin1() + "\"\noutput = /dev/null\n");
    }
    // Closing flushes the buffered lines, so curl finds the list complete.
    list.close();
    QProcess curl;
    QElapsedTimer clock;
    // The clock includes starting the curl process and its reading of the list.
    clock.start();
    // The -w format prints one size after each transfer. The doubled backslash hands curl the two
    // characters \n, which it turns into a line break itself.
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("--cacert"), caFile, QStringLiteral("-w"),
                QStringLiteral("%{size_download}\\n"), QStringLiteral("-K"), listFile});
    // Ten minutes, in milliseconds, in place of the default limit of 30 seconds.
    curl.waitForFinished(600'000);
    Timing timing;
    timing.seconds = double(clock.nsecsElapsed()) / 1e9;
    // The piece behind the last line break is empty and converts to 0, so it leaves the sum as it
    // is.
    for (const QByteArray& line : curl.readAllStandardOutput().split('\n')) {
        timing.bytes += line.toLongLong();
    }
    return timing;
}

void report(const char* name, const Timing& timing)
{
    std::printf("  %-30s %7.3f s  (%6.1f us per page)  %lld bytes\n", name, timing.seconds,
                timing.seconds * 1e6 / pageCount, static_cast<long long>(timing.bytes));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The certificates come first: the TLS listener needs a certificate and key, and the fetcher
    // and curl need the CA file to accept them.
    TestCertificates certificates;
    if (!certificates.make()) {
        std::fprintf(stderr, "%s\n", qPrintable(certificates.error()));
        return 1;
    }
    HttpLoopbackWeb web;
    const quint16 http = web.listenPlain();
    const quint16 https = web.listenTls(certificates.valid().certificate, certificates.valid().key);
    // One web object listens on both ports, so a page set here serves the http and the https runs.
    for (int i = 0; i < pageCount; ++i) {
        web.setPage(pathOf(i), bodyOf(i));
    }
    qv::MainForm form;
    qv::bench::QuietEffects effects;
    qv::ModernFetchSettings settings;
    // Has to be set before the fetcher is constructed from these settings.
    settings.extraCaFile = certificates.caFile();
    qv::ModernFetcher fetcher(settings);
    qv::ModernPageSource modern(form, effects, fetcher);
    qv::PageFetcher classic(form, effects);
    QTemporaryDir folder;

    // Returns a fetch function for one scheme and port. The inner lambda copies both, as they are
    // parameters of the outer one and gone once it returns; the page source outlives the runs and
    // is held by reference.
    const auto modernOver = [&](const QString& scheme, quint16 port) {
        return [&, scheme, port](int i) {
            return qint64(modern.FetchPage(loopbackUrl(scheme, port, pathOf(i))).size());
        };
    };
    const Timing modernHttp = timeFetches(modernOver(QStringLiteral("http"), http));
    const Timing modernHttps = timeFetches(modernOver(QStringLiteral("https"), https));
    const Timing classicHttp = timeFetches([&](int i) {
        return qint64(classic.FetchPage(loopbackUrl(QStringLiteral("http"), http, pathOf(i))).size());
    });
    const Timing curlHttp = timeCurl(QStringLiteral("http"), http, certificates.caFile(), folder);
    const Timing curlHttps = timeCurl(QStringLiteral("https"), https, certificates.caFile(), folder);

    std::printf("%d small pages (%lld bytes each), one after another, server on its own thread:\n", pageCount,
                static_cast<long long>(bodyOf(0).size()));
    report("modern fetch, http", modernHttp);
    report("modern fetch, https", modernHttps);
    report("page fetcher, http", classicHttp);
    report("curl, http (one process)", curlHttp);
    report("curl, https (one process)", curlHttps);
    // Above 1 the modern fetch is the slower one: 1.5 s against 1.0 s prints 1.50.
    std::printf("  ratio modern / curl, http     %6.2f\n", modernHttp.seconds / curlHttp.seconds);
    std::printf("  ratio modern / curl, https    %6.2f\n", modernHttps.seconds / curlHttps.seconds);
    std::printf("  ratio modern / page fetcher, http %6.2f\n", modernHttp.seconds / classicHttp.seconds);
    // Counted over all five runs, 15,000 fetches together, so it shows how far connections were
    // reused rather than what one client opened.
    std::printf("  connections the server accepted: %d\n", web.connectionCount());
    return 0;
}
