// The robots.txt rules against a hostile site: many rules of pieces between
// stars, weighed for long links. Prints the CPU time of our matcher beside
// the matcher that goes back to the last star (the reference), on the same
// rules and links.

#include "sources/RobotsRules.h"

#include <QString>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace qv;

namespace {

// Processor time of the whole process, all threads together; time spent waiting is not in it.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Goes back to the last "*" and retries one place further on a mismatch.
bool lastStarMatches(const QString& pattern, const QString& path)
{
    // A closing "$" ties the pattern to the end of the path and is not itself compared.
    const bool anchored = pattern.endsWith(u'$');
    const QStringView wanted = QStringView(pattern).left(pattern.size() - (anchored ? 1 : 0));
    qsizetype p = 0;
    qsizetype i = 0;
    // star is the place of the last star met, or -1 before the first; starText is where the text
    // after that star is now being tried.
    qsizetype star = -1;
    qsizetype starText = 0;
    while (true) {
        // Without the "$", using up the pattern is enough, whatever is left of the path. With it,
        // a path that goes on falls through to the retry below.
        if (p == wanted.size() && (!anchored || i == path.size())) {
            return true;
        }
        if (p < wanted.size() && wanted[p] == u'*') {
            star = p++;
            starText = i;
            continue;
        }
        if (p < wanted.size() && i < path.size() && wanted[p] == path[i]) {
            ++p;
            ++i;
            continue;
        }
        // There is no star to go back to, or its text has already been moved to the end of the
        // path.
        if (star < 0 || starText >= path.size()) {
            return false;
        }
        p = star + 1;
        i = ++starText;
    }
}

// Tries every rule on every link without stopping at a match, so the result counts pairs of rule
// and link, not links.
int countMatches(const QList<RobotsRule>& rules, const QStringList& paths,
                 const std::function<bool(const QString&, const QString&)>& matches)
{
    int matched = 0;
    for (const QString& path : paths) {
        for (const RobotsRule& rule : rules) {
            matched += matches(rule.pattern, path) ? 1 : 0;
        }
    }
    return matched;
}

bool oursOnly = false;

void measure(const char* name, const QString& robots, const QStringList& paths)
{
    // Reading the rules stays outside both timings. The sizes printed come from this list, which
    // may be shorter than the text written by main.
    const QList<RobotsRule> rules = robotsRulesFor(robots);
    double start = cpuSeconds();
    int allowed = 0;
    for (const QString& path : paths) {
        allowed += robotsAllows(rules, path) ? 1 : 0;
    }
    const double ours = cpuSeconds() - start;
    if (oursOnly) {
        std::printf("%-44s %6lld rules read, %2lld links: ours %8.3f s CPU (%d allowed)\n", name,
                    static_cast<long long>(rules.size()), static_cast<long long>(paths.size()), ours,
                    allowed);
        return;
    }
    start = cpuSeconds();
    const int referenceMatched = countMatches(rules, paths, lastStarMatches);
    const double reference = cpuSeconds() - start;
    std::printf("%-44s %6lld rules read, %2lld links: ours %8.3f s CPU (%d allowed), "
                "last-star reference %8.3f s (%d matches)\n",
                name, static_cast<long long>(rules.size()), static_cast<long long>(paths.size()), ours,
                allowed, reference, referenceMatched);
}

} // namespace

// "ours" as the argument leaves the reference out (it takes minutes).
int main(int argc, char** argv)
{
    oursOnly = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("ours");
    constexpr int links = 30;
    const QString stars = QStringLiteral("*a").repeated(10);
    QStringList paths;
    for (int link = 0; link < links; ++link) {
        // No link contains a "b", while the rules written below need one, so a matcher cannot
        // succeed early on a complete rule.
        paths << u'/' + QString(60000, QLatin1Char('a')) + QString::number(link);
    }

    QString same = QStringLiteral("User-agent: *\n");
    QString distinct = same;
    QString nearMisses = same;
    for (int rule = 0; rule < 20000; ++rule) {
        same += QStringLiteral("Disallow: /") + stars + QStringLiteral("*b\n");
        // The number at the end makes each rule different, so work shared between equal rules
        // cannot help here as it could with the first text.
        distinct += QStringLiteral("Disallow: /") + stars + QStringLiteral("*b%1\n").arg(rule);
    }
    for (int rule = 0; rule < 2000; ++rule) {
        // The runs are 100 to 499 long, each length used five times; rule 450 has 150. Nearly
        // every start in a link matches the whole run and fails at the "b", about 100 x 60,000
        // comparisons for the shortest rule in the reference.
        nearMisses += QStringLiteral("Disallow: /*") + QString(100 + rule % 400, QLatin1Char('a')) + "b\n";
    }
    std::printf("robots.txt of %lld, %lld and %lld characters (read: the first %lld)\n",
                static_cast<long long>(same.size()), static_cast<long long>(distinct.size()),
                static_cast<long long>(nearMisses.size()), static_cast<long long>(RobotsTextBound));
    measure("20,000 rules /*a*a...*b, all alike", same, paths);
    measure("20,000 rules /*a*a...*b<n>, all different", distinct, paths);
    measure("2,000 rules /*aaa...ab (near misses)", nearMisses, paths);
    return 0;
}
