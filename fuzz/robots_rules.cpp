// robots.txt rules on arbitrary text. The first line of the input is the
// path asked about, the rest the robots.txt. Whatever the text, robots.txt
// itself stays allowed, a text that names no agent gives no rules, no rules
// allow everything, and
// every rule's pattern matches the path it spells with its "*"s matching
// nothing. For short texts the matcher agrees with a plain table of which
// pattern prefixes match which path prefixes.

#include "FuzzInput.h"
#include "sources/RobotsRules.h"

#include <algorithm>
#include <vector>

using namespace qv;

namespace {

QString literalOf(QString pattern)
{
    if (pattern.endsWith(u'$')) {
        pattern.chop(1);
    }
    return pattern.remove(u'*');
}

// Whether the pattern matches the beginning of the path (all of it with "$"):
// reached[j] tells whether the pattern read so far can end at path[j].
bool referenceMatches(const QString& pattern, const QString& path)
{
    const bool anchored = pattern.endsWith(u'$');
    const QString wanted = anchored ? pattern.chopped(1) : pattern;
    std::vector<bool> reached(size_t(path.size()) + 1, false);
    reached[0] = true;
    for (const QChar c : wanted) {
        std::vector<bool> next(reached.size(), false);
        for (size_t j = 0; j < reached.size(); ++j) {
            if (c == u'*') {
                next[j] = reached[j] || (j > 0 && next[j - 1]);
            } else if (j > 0 && reached[j - 1] && path.at(qsizetype(j - 1)) == c) {
                next[j] = true;
            }
        }
        reached = std::move(next);
    }
    return anchored ? reached.back() : std::find(reached.begin(), reached.end(), true) != reached.end();
}

constexpr qsizetype referenceLengthBound = 200;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::HeadAndRest input = fuzz::splitAtFirstLine(fuzz::pageOf(data, size));
    const QList<RobotsRule> rules = robotsRulesFor(input.rest);
    FUZZ_CHECK(robotsAllows(rules, QStringLiteral("/robots.txt")));
    if (!input.rest.contains(QStringLiteral("user-agent"), Qt::CaseInsensitive)) {
        FUZZ_CHECK(rules.isEmpty());
    }
    for (const RobotsRule& rule : rules) {
        FUZZ_CHECK(rule.pattern.startsWith(u'/') || rule.pattern.startsWith(u'*'));
        FUZZ_CHECK(robotsPatternMatches(rule.pattern, literalOf(rule.pattern)));
        if (rule.pattern.size() <= referenceLengthBound && input.head.size() <= referenceLengthBound) {
            FUZZ_CHECK(robotsPatternMatches(rule.pattern, input.head) ==
                       referenceMatches(rule.pattern, input.head));
        }
    }
    if (rules.isEmpty()) {
        FUZZ_CHECK(robotsAllows(rules, input.head));
    }
    return 0;
}
