// StripTags on a 50 MB page beside a regular-expression strip measured in
// the same run. Both give the same text on pages whose tags are all closed.

#include "markup/Markup.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype pageLength = 50 * 1024 * 1024;

QString pageOf(const QString& piece)
{
    QString page = piece.repeated(pageLength / piece.size() + 1);
    page.truncate(pageLength);
    const qsizetype lastOpen = page.lastIndexOf(u'<');
    if (page.indexOf(u'>', lastOpen) < 0) {
        page.truncate(lastOpen); // both strips then see closed tags only
    }
    return page;
}

QString regexStrip(const QString& page)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString(page).replace(tag, QString());
}

// Best of `runs` timings in seconds; the last result is kept in `result`.
double bestSeconds(int runs, const std::function<QString()>& strip, QString& result)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = strip();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

void measure(const char* name, const QString& page)
{
    const double megabytes = page.size() / (1024.0 * 1024.0);
    QString ours;
    QString reference;
    const double oursSeconds = bestSeconds(
        3, [&] { return qv::StripTags(page); }, ours);
    const double referenceSeconds = bestSeconds(
        3, [&] { return regexStrip(page); }, reference);
    std::printf("%s: %.1f M characters, %lld left after stripping, results %s\n", name, megabytes,
                static_cast<long long>(ours.size()), ours == reference ? "equal" : "DIFFER");
    std::printf("  StripTags             %8.1f ms  %8.1f M chars/s\n", oursSeconds * 1e3,
                megabytes / oursSeconds);
    std::printf("  regex <[^>]*> replace %8.1f ms  %8.1f M chars/s\n", referenceSeconds * 1e3,
                megabytes / referenceSeconds);
    std::printf("  StripTags is %.1fx the speed of the regex strip\n\n", referenceSeconds / oursSeconds);
}

} // namespace

int main()
{
    std::printf("StripTags throughput, best of 3 runs each\n\n");
    measure(
        "ordinary page",
        pageOf(QStringLiteral("<p class=\"item\">Acme widgets &amp; gadgets, sold since 1921.</p>\n"
                              "<a href=\"http://www.example.com/catalogue/page.html\">catalogue</a><br>\n")));
    measure("tag-dense page", pageOf(QStringLiteral("a<b>c</b><i></i>")));
    return 0;
}
