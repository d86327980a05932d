// robots.txt rules on arbitrary text. The first line of the input is the
// path asked about, the rest the robots.txt. Whatever the text, robots.txt
// itself stays allowed, a text that names no agent gives no rules, no rules
// allow everything, and
// every rule's pattern matches the path it spells with its "*"s matching
// nothing.

#include "FuzzInput.h"
#include "sources/RobotsRules.h"

using namespace qv;

namespace {

QString literalOf(QString pattern)
{
    if (pattern.endsWith(u'$')) {
        pattern.chop(1);
    }
    return pattern.remove(u'*');
}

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
    }
    if (rules.isEmpty()) {
        FUZZ_CHECK(robotsAllows(rules, input.head));
    }
    return 0;
}
