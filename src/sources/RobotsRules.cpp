/*
 * Reads a robots.txt into the rules for one agent and decides with them whether a path may be
 * fetched. robotsRulesFor splits the text into groups and merges the rules of those that name the
 * agent; robotsAllows then tries each rule's pattern on the path. Patterns go through
 * comparableForm while the text is parsed and the path goes through it just before matching, so
 * robotsPatternMatches can compare character by character.
 */
#include "sources/RobotsRules.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace qv {

namespace {

struct RobotsGroup
{
    QStringList agents; // lower case, without versions
    QList<RobotsRule> rules;
    bool hasRuleLines = false; // a later User-agent line starts a new group
};

struct RobotsLine
{
    QString key; // lower case
    QString value;
};

std::optional<RobotsLine> lineOf(QStringView text)
{
    // The comment is cut off first, so a colon behind "#" cannot pass for the separator; a line
    // that is all comment has no colon left and yields nothing.
    const qsizetype comment = text.indexOf(u'#');
    if (comment >= 0) {
        text = text.left(comment);
    }
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        return std::nullopt;
    }
    // Only the first colon splits, so the value may hold more of them. Trimming also removes the
    // "\r" that a CRLF line end leaves.
    return RobotsLine{text.left(colon).trimmed().toString().toLower(),
                      text.mid(colon + 1).trimmed().toString()};
}

// "Quorvane/2.1 (extra)" names the agent "quorvane".
QString agentToken(const QString& value)
{
    qsizetype end = 0;
    while (end < value.size() && value.at(end) != u'/' && !value.at(end).isSpace()) {
        ++end;
    }
    return value.left(end).toLower();
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Paths and patterns compared in one form: characters beyond ASCII
// percent-encoded as UTF-8, escapes in capitals, and an escaped unreserved
// character written as itself.
QString comparableForm(const QString& text)
{
    QString form;
    form.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%' && i + 2 < text.size() && isHexDigit(text.at(i + 1).unicode()) &&
            isHexDigit(text.at(i + 2).unicode())) {
            // "%7e" becomes "~", while "%2f" becomes "%2F" and so stays distinct from a real
            // slash. A "%" without two hex digits behind it falls through to the last branch and
            // is kept as it is.
            const char byte = static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
            form += isUnreserved(byte) ? QString(QLatin1Char(byte)) : text.mid(i, 3).toUpper();
            i += 2;
        } else if (c.unicode() >= 0x80) {
            // Both halves of a surrogate pair are converted together, as neither has a UTF-8 form
            // alone. "é" takes one unit and gives "%C3%A9".
            const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            for (const char byte : text.mid(i, length).toUtf8()) {
                form +=
                    QStringLiteral("%%1").arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')).toUpper();
            }
            i += length - 1;
        } else {
            form += c;
        }
    }
    return form;
}

// User-agent lines in a row share one group. Rule lines ahead of the first User-agent line belong
// to no group and are dropped.
QList<RobotsGroup> groupsOf(const QString& robotsText)
{
    QList<RobotsGroup> groups;
    for (const QStringView text : QStringView(robotsText).tokenize(u'\n')) {
        const std::optional<RobotsLine> line = lineOf(text);
        if (!line) {
            continue;
        }
        if (line->key == u"user-agent") {
            if (groups.isEmpty() || groups.last().hasRuleLines) {
                groups.append(RobotsGroup{});
            }
            groups.last().agents.append(agentToken(line->value));
        } else if ((line->key == u"allow" || line->key == u"disallow") && !groups.isEmpty()) {
            RobotsGroup& group = groups.last();
            // Set even when the value gives no rule: an empty "Disallow:" still ends the group's
            // list of agents, so a User-agent line after it does not join this group.
            group.hasRuleLines = true;
            if (line->value.startsWith(u'/') || line->value.startsWith(u'*')) {
                group.rules.append(RobotsRule{line->key == u"allow", comparableForm(line->value)});
            }
        }
    }
    return groups;
}

QList<RobotsRule> rulesOfGroupsNaming(const QList<RobotsGroup>& groups, const QString& agent)
{
    QList<RobotsRule> rules;
    for (const RobotsGroup& group : groups) {
        if (group.agents.contains(agent)) {
            rules += group.rules;
        }
    }
    return rules;
}

bool namesAgent(const QList<RobotsGroup>& groups, const QString& agent)
{
    return std::any_of(groups.begin(), groups.end(),
                       [&](const RobotsGroup& group) { return group.agents.contains(agent); });
}

} // namespace

QList<RobotsRule> robotsRulesFor(const QString& robotsText, const QString& agent)
{
    const QList<RobotsGroup> groups = groupsOf(robotsText);
    const QString ownAgent = agentToken(agent);
    // The choice rests on the names, not on the rules found: a group that names the agent but
    // holds no rules still keeps the "*" groups from applying.
    return rulesOfGroupsNaming(groups, namesAgent(groups, ownAgent) ? ownAgent : QStringLiteral("*"));
}

bool robotsPatternMatches(const QString& pattern, const QString& path)
{
    const bool anchored = pattern.endsWith(u'$');
    const QStringView wanted = QStringView(pattern).left(pattern.size() - (anchored ? 1 : 0));
    // Matching with backtracking to the last "*" only: each "*" takes the
    // shortest run that lets the rest match, which finds a match if any exists.
    qsizetype p = 0;
    qsizetype i = 0;
    qsizetype star = -1;
    qsizetype starText = 0;
    while (true) {
        // Without "$" a used-up pattern is enough, whatever is left of the path. With it, leftover
        // path goes on to the backtracking below, where the last "*" may take more.
        if (p == wanted.size() && (!anchored || i == path.size())) {
            return true;
        }
        // Tested before the plain comparison, so that a "*" in the path cannot use up the
        // pattern's "*" as an ordinary character.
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
        // There is no "*" to widen, or the last one has already taken the whole rest of the path.
        if (star < 0 || starText >= path.size()) {
            return false;
        }
        p = star + 1;
        i = ++starText;
    }
}

bool robotsAllows(const QList<RobotsRule>& rules, const QString& pathAndQuery)
{
    const QString path = pathAndQuery.isEmpty() ? QStringLiteral("/") : comparableForm(pathAndQuery);
    if (path == u"/robots.txt") {
        return true;
    }
    qsizetype longest = -1;
    bool allowed = true;
    for (const RobotsRule& rule : rules) {
        const qsizetype length = rule.pattern.size();
        if (length < longest || !robotsPatternMatches(rule.pattern, path)) {
            continue;
        }
        // A longer pattern replaces the verdict, and one of equal length can only turn it to
        // allowed. With "Disallow: /a" and "Allow: /a/b", the path "/a/b/c" matches both, and
        // length 4 beats length 2 in whichever order they stand.
        allowed = length > longest ? rule.allow : (allowed || rule.allow);
        longest = length;
    }
    return allowed;
}

} // namespace qv
