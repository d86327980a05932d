#include "sources/RobotsRules.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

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

// Where `piece` first stands in `text` at or after `from`, -1 when nowhere.
// Knuth-Morris-Pratt, so no character of the text is looked at more than
// twice whatever the two hold; a run that cannot start a match is skipped
// with the (vectorised) search for the piece's first character.
qsizetype indexOfPiece(QStringView text, QStringView piece, qsizetype from)
{
    if (piece.isEmpty()) {
        return from <= text.size() ? from : -1;
    }
    std::vector<qsizetype> fallback(size_t(piece.size()), 0);
    for (qsizetype i = 1, k = 0; i < piece.size(); ++i) {
        while (k > 0 && piece[i] != piece[k]) {
            k = fallback[size_t(k - 1)];
        }
        k += piece[i] == piece[k] ? 1 : 0;
        fallback[size_t(i)] = k;
    }
    qsizetype matched = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (matched == 0) {
            i = text.indexOf(piece[0], i);
            if (i < 0) {
                return -1;
            }
        }
        while (matched > 0 && text[i] != piece[matched]) {
            matched = fallback[size_t(matched - 1)];
        }
        matched += text[i] == piece[matched] ? 1 : 0;
        if (matched == piece.size()) {
            return i - piece.size() + 1;
        }
    }
    return -1;
}

// What of a robots.txt is read: up to RobotsTextBound characters,
// ending with the last whole line within them, so that no rule is read cut
// short.
QStringView boundedText(const QString& robotsText)
{
    if (robotsText.size() <= RobotsTextBound) {
        return robotsText;
    }
    const QStringView head = QStringView(robotsText).left(RobotsTextBound);
    return head.left(head.lastIndexOf(u'\n') + 1);
}

QList<RobotsGroup> groupsOf(QStringView robotsText)
{
    QList<RobotsGroup> groups;
    for (const QStringView text : robotsText.tokenize(u'\n')) {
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
            group.hasRuleLines = true;
            if (line->value.startsWith(u'/') || line->value.startsWith(u'*')) {
                group.rules.append(RobotsRule{line->key == u"allow", comparableForm(line->value)});
            }
        }
    }
    return groups;
}

// Each rule once: a rule written again decides nothing new.
QList<RobotsRule> rulesOfGroupsNaming(const QList<RobotsGroup>& groups, const QString& agent)
{
    QList<RobotsRule> rules;
    QSet<QString> seen;
    for (const RobotsGroup& group : groups) {
        if (!group.agents.contains(agent)) {
            continue;
        }
        for (const RobotsRule& rule : group.rules) {
            const QString key = (rule.allow ? u'A' : u'D') + rule.pattern;
            if (!seen.contains(key)) {
                seen.insert(key);
                rules.append(rule);
            }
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
    const QList<RobotsGroup> groups = groupsOf(boundedText(robotsText));
    const QString ownAgent = agentToken(agent);
    return rulesOfGroupsNaming(groups, namesAgent(groups, ownAgent) ? ownAgent : QStringLiteral("*"));
}

bool robotsPatternMatches(const QString& pattern, const QString& path)
{
    const bool anchored = pattern.endsWith(u'$');
    const QStringView wanted = QStringView(pattern).left(pattern.size() - (anchored ? 1 : 0));
    const QList<QStringView> pieces = wanted.split(u'*');
    if (!QStringView(path).startsWith(pieces.first())) {
        return false;
    }
    qsizetype at = pieces.first().size();
    if (pieces.size() == 1) {
        return !anchored || at == path.size();
    }
    // Each piece between stars taken at its first place after the one
    // before: a later place could only leave less room for the rest.
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        const qsizetype found = indexOfPiece(path, pieces[i], at);
        if (found < 0) {
            return false;
        }
        at = found + pieces[i].size();
    }
    const QStringView last = pieces.last();
    if (anchored) {
        return path.size() - at >= last.size() && QStringView(path).endsWith(last);
    }
    return indexOfPiece(path, last, at) >= 0;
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
