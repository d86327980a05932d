#pragma once

#include <QList>
#include <QString>

namespace qv {

// Our crawler's name as a robots.txt names it.
inline const QString RobotsAgent = QStringLiteral("Quorvane");

// How much of a robots.txt is read, in characters (500 KiB of ASCII, what
// the major crawlers read); the rules after it are not.
inline constexpr qsizetype RobotsTextBound = qsizetype(500) * 1024;

struct RobotsRule
{
    bool allow = false;
    QString pattern; // a path from "/", with "*" for any run and a final "$" for the end
};

// The rules of a robots.txt that apply to one agent: those of the groups
// that name it (letter case ignored, any "/version" dropped), all of them
// taken together, else those of the "*" groups, each rule once. Only the
// whole lines within RobotsTextBound are read. A text that names neither,
// an empty one and one that could not be fetched give no rules: all is
// allowed.
QList<RobotsRule> robotsRulesFor(const QString& robotsText, const QString& agent = RobotsAgent);

// Whether the rules allow the path (with its query, as it goes in the
// request line). The longest pattern that matches decides; between an Allow
// and a Disallow of the same length the Allow wins; with none matching, or
// for "/robots.txt" itself, the path is allowed.
bool robotsAllows(const QList<RobotsRule>& rules, const QString& pathAndQuery);

// Whether the pattern matches the beginning of the path (all of it with
// "$"), in time linear in the path and the pattern together.
bool robotsPatternMatches(const QString& pattern, const QString& path);

} // namespace qv
