/*
 * Checks how a robots.txt text becomes a list of rules and how these decide whether a path may be
 * fetched. The table tests feed text through robotsRulesFor() and hand its rules to
 * robotsAllows(), or try one pattern directly with robotsPatternMatches(). Further tests cover the
 * limit on how much text is read, the time that matching takes on long input and the merging of
 * repeated rules.
 */
#include "sources/RobotsRules.h"

#include <QElapsedTimer>
#include <QTest>

using namespace qv;

class RobotsRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decidesForOurAgent_data()
    {
        QTest::addColumn<QString>("robots");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");

        const QString starOnly = QStringLiteral("User-agent: *\nDisallow: /private\n");
        // With no applicable rule the answer is yes; this and the next two rows reach that state
        // from empty text, unreadable lines and a rule that belongs to no group.
        QTest::newRow("nothing fetched allows all") << ""
                                                    << "/private/a" << true;
        QTest::newRow("garbage allows all") << "\x01\x02<html>not robots</html>\n:::\n"
                                            << "/x" << true;
        QTest::newRow("rules before any agent are ignored") << "Disallow: /\n"
                                                            << "/x" << true;
        QTest::newRow("star group applies") << starOnly << "/private/a" << false;
        // A pattern is tied to the start of the path: "/public/private" contains "/private" but
        // does not begin with it.
        QTest::newRow("prefix only") << starOnly << "/public/private" << true;
        QTest::newRow("case of the path counts") << starOnly << "/Private" << true;
        QTest::newRow("empty disallow allows") << "User-agent: *\nDisallow:\n"
                                               << "/x" << true;
        QTest::newRow("disallow all") << "User-agent: *\nDisallow: /\n"
                                      << "/" << false;
        // Allowed even under "Disallow: /", which matches any other path.
        QTest::newRow("robots.txt itself stays allowed") << "User-agent: *\nDisallow: /\n"
                                                         << "/robots.txt" << true;
        QTest::newRow("empty path is the root") << "User-agent: *\nDisallow: /\n"
                                                << "" << false;

        // The star group refuses everything, so "/other" can only be allowed if that group is set
        // aside entirely once a group of our own exists.
        const QString ownGroup = QStringLiteral("User-agent: *\nDisallow: /\n\n"
                                                "User-agent: quorvane\nDisallow: /mine\n");
        QTest::newRow("our group wins over star") << ownGroup << "/other" << true;
        QTest::newRow("our group's own rules") << ownGroup << "/mine/x" << false;
        // The name is compared without regard to case and up to the slash, so "QUORVANE/2.0" is
        // ours. The star group would have allowed "/a".
        QTest::newRow("agent with version and case")
            << "User-agent: *\nAllow: /\nUser-agent: QUORVANE/2.0\nDisallow: /a\n"
            << "/a" << false;
        QTest::newRow("another agent's group is not ours")
            << "User-agent: OtherBot\nDisallow: /\nUser-agent: *\nDisallow: /b\n"
            << "/a" << true;
        QTest::newRow("a name that merely begins like ours is not ours") << "User-agent: Quorv\nDisallow: /\n"
                                                                         << "/a" << true;
        QTest::newRow("agents sharing a group")
            << "User-agent: OtherBot\nUser-agent: Quorvane\nDisallow: /shared\n"
            << "/shared" << false;
        // The rules of both our groups count although another group stands between them; "/b" is
        // refused by the second.
        QTest::newRow("our groups taken together")
            << "User-agent: Quorvane\nDisallow: /a\n\nUser-agent: *\nDisallow: /\n\nUser-agent: Quorvane\n"
               "Disallow: /b\n"
            << "/b" << false;
        // An agent line after a rule opens a new group, so "/b" belongs to OtherBot alone.
        QTest::newRow("a rule line ends the agent lines")
            << "User-agent: Quorvane\nDisallow: /a\nUser-agent: OtherBot\nDisallow: /b\n"
            << "/b" << true;
        QTest::newRow("unknown lines do not end a group")
            << "User-agent: Quorvane\nCrawl-delay: 5\nSitemap: http://h/s.xml\nDisallow: /a\n"
            << "/a" << false;

        // The longest matching pattern decides. "/shop/open/1" matches both, and 10 characters of
        // Allow beat 5 of Disallow; "/shop/closed" matches the shorter one only.
        const QString both = QStringLiteral("User-agent: *\nDisallow: /shop\nAllow: /shop/open\n");
        QTest::newRow("longer allow wins") << both << "/shop/open/1" << true;
        QTest::newRow("shorter disallow still holds elsewhere") << both << "/shop/closed" << false;
        // The Allow stands last here, so a reader that let the last match win would fail.
        QTest::newRow("longer disallow wins, whatever the order")
            << "User-agent: *\nDisallow: /shop/closed\nAllow: /shop\n"
            << "/shop/closed/x" << false;
        QTest::newRow("allow wins a tie") << "User-agent: *\nDisallow: /page\nAllow: /page\n"
                                          << "/page" << true;

        // The star takes "a/b" and "/secret" follows. In the next row the first slash is already
        // used up, and "secret" without a slash remains.
        QTest::newRow("star inside") << "User-agent: *\nDisallow: /*/secret\n"
                                     << "/a/b/secret/c" << false;
        QTest::newRow("star inside, not there") << "User-agent: *\nDisallow: /*/secret\n"
                                                << "/secret" << true;
        QTest::newRow("dollar ends") << "User-agent: *\nDisallow: /*.pdf$\n"
                                     << "/docs/a.pdf" << false;
        // The query is part of what is matched, so ".pdf" is not at the end and the "$" fails.
        QTest::newRow("dollar ends, more after") << "User-agent: *\nDisallow: /*.pdf$\n"
                                                 << "/a.pdf?x=1" << true;
        QTest::newRow("query matched") << "User-agent: *\nDisallow: /*?session=\n"
                                       << "/p?session=3" << false;
        // The first "b" after "/a" is not the last character; the match has to use the final one.
        QTest::newRow("star and dollar backtrack") << "User-agent: *\nDisallow: /a*b$\n"
                                                   << "/axbxb" << false;
        QTest::newRow("comments and spaces")
            << "  USER-AGENT :  *   # everyone\r\n  disallow :  /tmp  # scratch\r\n"
            << "/tmp/x" << false;
        // "%7E" is the escape of "~", and both spellings must compare equal. The next row does the
        // same for the hex digits' case, without needing "%2F" to become a slash.
        QTest::newRow("percent escapes of unreserved letters") << "User-agent: *\nDisallow: /%7Euser\n"
                                                               << "/~user/page" << false;
        QTest::newRow("escape case ignored") << "User-agent: *\nDisallow: /a%2fb\n"
                                             << "/a%2Fb" << false;
        // The pattern is compared in its UTF-8 escaped form: "ö" is C3 B6 and "ß" is C3 9F.
        QTest::newRow("non-ASCII pattern against an encoded path")
            << QString::fromUtf8("User-agent: *\nDisallow: /größe\n") << "/gr%C3%B6%C3%9Fe/1" << false;
        QTest::newRow("pattern without slash ignored") << "User-agent: *\nDisallow: private\n"
                                                       << "/private" << true;
    }
    void decidesForOurAgent()
    {
        QFETCH(QString, robots);
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QCOMPARE(robotsAllows(robotsRulesFor(robots), path), allowed);
    }

    void matchesPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("matches");

        QTest::newRow("prefix") << "/a"
                                << "/abc" << true;
        QTest::newRow("longer than the path") << "/abc"
                                              << "/a" << false;
        QTest::newRow("star matches nothing") << "/a*"
                                              << "/a" << true;
        QTest::newRow("anchored exact") << "/a$"
                                        << "/a" << true;
        QTest::newRow("anchored longer path") << "/a$"
                                              << "/ab" << false;
        QTest::newRow("star then anchored") << "/*$"
                                            << "/anything" << true;
        QTest::newRow("two stars") << "/*a*b"
                                   << "/xxaxxb" << true;
        // The only "b" is the last character, so no "a" can follow it.
        QTest::newRow("two stars, wrong order") << "/*b*a$"
                                                << "/xxaxxb" << false;
        // "$" is an anchor just at the end of a pattern; here it must stand in the path itself.
        QTest::newRow("dollar inside is literal") << "/a$b"
                                                  << "/a$bc" << true;
        // The match begins at the second "a". A search that failed at the first and jumped past
        // the letters already compared would miss it.
        QTest::newRow("piece overlapping itself") << "/*aab"
                                                  << "/aaab" << true;
        // "ab" takes its earliest place, and the anchored "abc" must then take the final three
        // letters, not the earlier "abc" in the middle.
        QTest::newRow("the first place of a piece leaves room for the next") << "/*ab*abc$"
                                                                             << "/xabxabcabc" << true;
        // The two pieces need four letters between them and may not share one; "/aaa" has three,
        // the next row's path four.
        QTest::newRow("anchored last piece overlaps the one before") << "/*aa*aa$"
                                                                     << "/aaa" << false;
        QTest::newRow("anchored last piece after the one before") << "/*aa*aa$"
                                                                  << "/aaaa" << true;
        QTest::newRow("piece longer than what is left") << "/*abc"
                                                        << "/ab" << false;
        // Thirty pieces face 29 letters, so no split fits. A matcher that tried each way of
        // dividing the path among the stars would take exponential time to find that out.
        QTest::newRow("many stars, no match") << "/" + QStringLiteral("*a").repeated(30) + "$"
                                              << "/" + QStringLiteral("a").repeated(29) + "b" << false;
    }
    void matchesPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        QCOMPARE(robotsPatternMatches(pattern, path), matches);
    }

    // Only the whole lines within the bound are read: a rule after it, or
    // one the bound cuts, is not applied (a cut "/private" would refuse "/pri...").
    void readsTheBoundedHeadOnly_data()
    {
        QTest::addColumn<QString>("robots");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");

        const QString line = QStringLiteral("# padding\n");
        const QString head = QStringLiteral("User-agent: *\n");
        const QString pad = line.repeated((RobotsTextBound - head.size()) / line.size() - 1);
        const QString nearEnd = head + pad;
        QTest::newRow("a rule within the bound") << nearEnd + "Disallow: /a\n"
                                                 << "/a" << false;
        // Two more lines add 20 characters, more than the 19 that can be free, so the rule starts
        // past the bound.
        QTest::newRow("a rule after the bound") << nearEnd + line + line + "Disallow: /a\n"
                                                << "/a" << true;
        const QString cut = QStringLiteral("Disallow: /private\n");
        // Stops 14 characters short of the bound. The newline takes one and the remaining 13 hold
        // "Disallow: /pr", which would refuse "/print" if it were taken for a rule.
        const QString filler = QString(RobotsTextBound - nearEnd.size() - 14, QLatin1Char(' '));
        QTest::newRow("a rule the bound cuts") << nearEnd + filler + "\n" + cut << "/print" << true;
        QTest::newRow("the cut rule is not read at all")
            << nearEnd + filler + "\n" + cut << "/private" << true;
    }
    void readsTheBoundedHeadOnly()
    {
        QFETCH(QString, robots);
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QCOMPARE(robotsAllows(robotsRulesFor(robots), path), allowed);
    }

    // A hostile robots.txt: long pieces that nearly match at every place of
    // a long path. Matching that goes back over the path for each place
    // takes the length of the path times that of the pattern, per rule.
    void matchesInTimeLinearInThePath()
    {
        QString robots = QStringLiteral("User-agent: *\n");
        for (int rule = 0; rule < 200; ++rule) {
            // Each rule gets its own length, 1000 to 1199 letters, since equal rules are merged
            // and the count of 200 below would fail.
            robots += QStringLiteral("Disallow: /*") + QString(1000 + rule, QLatin1Char('a')) + "b\n";
        }
        const QString path = u'/' + QString(60000, QLatin1Char('a'));
        const QList<RobotsRule> rules = robotsRulesFor(robots);
        QCOMPARE(rules.size(), 200);
        QElapsedTimer clock;
        // Started after the text was read, so the limit covers the matching alone. Comparing 1000
        // letters at each of 60000 places for 200 rules would be some 12 billion steps.
        clock.start();
        // Without a "b" in the path no rule matches, which forces the full scan for each; the
        // added "b" in the next check lets them match at the very end.
        QVERIFY(robotsAllows(rules, path));
        QVERIFY(!robotsAllows(rules, path + u'b'));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void readsARuleWrittenTwiceOnce()
    {
        const QList<RobotsRule> rules =
            robotsRulesFor(QStringLiteral("User-agent: *\nDisallow: /a\nDisallow: /a\nAllow: /a\n"));
        // The repeated Disallow is kept once. The Allow has the same pattern but the opposite
        // effect, so it stays, and it wins the tie for "/a".
        QCOMPARE(rules.size(), 2);
        QVERIFY(robotsAllows(rules, QStringLiteral("/a")));
    }
};

// Reading and matching rules needs no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(RobotsRulesTest)
#include "RobotsRulesTest.moc"
