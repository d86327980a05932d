/*
 * Runs whole searches over pages held in memory and checks what the session did and in which
 * order. Each test builds a MemoryWeb and a SessionBench around it, sets up the form, and starts
 * the search, which has finished when the call returns. The web's onFetch hook runs during each
 * fetch, and tests use it to act in the middle of a search: press stop, change the form, start
 * again or throw. Results are read from the recorded window effects, the fetch log and the count
 * of verification calls. A full pass over one keyword makes 16 fetches: ten for AltaVista and one
 * for each of the six other engines, plus one more when newsgroups are checked.
 */
#include "SessionBench.h"
#include "session/EngineCatalogue.h"
#include "support/memoryweb/MemoryWeb.h"

#include <QTest>
#include <new>

using namespace qv;
using namespace qv::test;

namespace {

QString hostOf(const QString& address)
{
    return address.section(QLatin1Char('/'), 2, 2);
}

// What every engine answers where a test needs the engines to have
// answered: a search that could ask nothing checks nothing.
const QString NoResults = QStringLiteral("<html>no results</html>");

// Gives k1, k2 and so on up to the count, and an empty list for 0.
QStringList numberedKeywords(int count)
{
    QStringList keywords;
    for (int i = 1; i <= count; ++i) {
        keywords << QStringLiteral("k%1").arg(i);
    }
    return keywords;
}

} // namespace

// The session over pages held in memory, with the real harvesters: the order
// of its window effects, its progress figures, the stop tests and when it
// reads its input.
class SessionFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowEffectsOfOneKeywordSearch();
    // QTest pairs a test with its table by name: a slot ending in _data fills the rows for the
    // slot without that ending. Rename both together.
    void progressFigures_data();
    void progressFigures();
    void stopTests_data();
    void stopTests();
    void keywordAddedDuringSearchIsNotSearched();
    void keywordReadAtEachUse();
    void ignoreLinksTakesEffectInTheNextPass();
    void checkNewsTakesEffectInTheSamePass();
    void failedFetchCostsOnlyItsOwnLinks();
    void anAnswerWithAFailingStatusIsNoAnswer_data();
    void anAnswerWithAFailingStatusIsNoAnswer();
    void missingClipsLeaveTheSearchRunning();
    void startSearchCannotBeEnteredTwice();
    void runningOutOfMemoryEndsTheSearchAsAStopDoes_data();
    void runningOutOfMemoryEndsTheSearchAsAStopDoes();
    void aSearchThatCouldAskNothingChecksNothing_data();
    void aSearchThatCouldAskNothingChecksNothing();
};

void SessionFlowTest::windowEffectsOfOneKeywordSearch()
{
    // The web comes first because the bench is built on a reference to it and must be destroyed
    // before it.
    MemoryWeb web;
    SessionBench bench(web);
    bench.form.checkNews.setValue(1);
    bench.form.spiderSites.append(QStringLiteral("site.test"));
    bench.form.spiderLevel.setText(QStringLiteral("1"));
    // Leftovers of an earlier search. The checks at the end show that the search cleared them
    // before adding its own entries.
    bench.form.listNew.append(QStringLiteral("stale"));
    bench.form.listReturnedText.append(QStringLiteral("stale"));
    bench.form.textCurrent.setText(QStringLiteral("stale"));
    bench.form.results.append(QStringLiteral("stale"));
    // Fetches and progress go into the same list as the window effects, so a single comparison
    // fixes the order among all three.
    web.onFetch = [&](const QString& address) {
        bench.effects.lines << QStringLiteral("fetch:") + hostOf(address);
    };
    connect(&bench.form.ProgressBar, &ProgressValue::changed, this,
            [&](float value) { bench.effects.lines << QStringLiteral("progress:%1").arg(value, 0, 'f', 2); });

    bench.search({QStringLiteral("acme")});

    // One keyword is worth 100 on the bar and each of the seven engines a seventh of it, 14.29. No
    // engine has a page here, yet "verify" appears, because there is a site to crawl.
    QStringList expected{"status:Processing request.....",
                         "clip:searchAnim:load:Filecopy.avi",
                         "clip:searchAnim:show",
                         "clip:searchAnim:play",
                         "button:Command1:disable",
                         "button:Command1:caption:Searching",
                         "button:Command3:show",
                         "label:Searching Infoseek for acme",
                         "fetch:www.infoseek.com",
                         "repaint:results",
                         "progress:14.29",
                         "label:Searching Yahoo for acme",
                         "fetch:search.yahoo.com",
                         "progress:28.57",
                         "repaint:results",
                         "label:Searching Excite for acme",
                         "fetch:www.excite.com",
                         "progress:42.86",
                         "label:Searching AltaVista for acme"};
    // The AltaVista label is shown once on reaching the engine and again before each of its ten
    // requests, eleven times in all. The bar moves once for the ten together.
    for (int request = 0; request < 10; ++request) {
        expected << "label:Searching AltaVista for acme"
                 << "fetch:www.altavista.com";
    }
    // The bar is full after WebCrawler, so crawling and newsgroups leave it alone. The first clip
    // is unloaded and hidden before the second is loaded, and verification runs while the second
    // one plays. The bar returns to zero last, after the buttons.
    expected << "progress:57.14"
             << "label:Searching Lycos for acme"
             << "fetch:www.lycos.com"
             << "progress:71.43"
             << "label:Searching HotBot for acme"
             << "fetch:www.hotbot.com"
             << "progress:85.71"
             << "label:Searching WebCrawler for acme"
             << "fetch:www.webcrawler.com"
             << "progress:100.00"
             << "label:Spidering Additional Sites"
             << "label:Level 1"
             << "fetch:site.test"
             << "label:Spidering http://site.test"
             << "repaint:level1"
             << "label:Searching Newsgroups"
             << "fetch:search.dejanews.com"
             << "clip:searchAnim:stop"
             << "clip:searchAnim:unload"
             << "clip:searchAnim:hide"
             << "clip:Animation2:load:search.avi"
             << "clip:Animation2:show"
             << "clip:Animation2:play"
             << "verify"
             << "clip:Animation2:stop"
             << "clip:Animation2:unload"
             << "clip:Animation2:hide"
             << "label:"
             << "status:Done processing"
             << "repaint:StatusBar"
             << "button:Command1:caption:Start Search"
             << "button:Command1:enable"
             << "button:Command3:hide"
             << "progress:0.00";
    QCOMPARE(bench.effects.lines, expected);

    QCOMPARE(bench.form.results.entries(), (QStringList{"acme", "http://site.test"}));
    QVERIFY(bench.form.listNew.isEmpty());
    QVERIFY(bench.form.listReturnedText.isEmpty());
    QCOMPARE(bench.form.textCurrent.text(), QString());
    QCOMPARE(bench.pause.count, 0);
}

// A keyword's step is 100 divided by the number of keywords, rounded to a whole number with halves
// going to the even one, and each engine adds a seventh of it. So 8 keywords give 12.5, rounded to
// 12, and 56 updates of 12/7 reach 96.
void SessionFlowTest::progressFigures_data()
{
    QTest::addColumn<int>("keywords");
    QTest::addColumn<int>("updates");
    QTest::addColumn<float>("peak");

    QTest::newRow("none: the division fails") << 0 << 0 << 0.0f;
    QTest::newRow("1: step 100") << 1 << 7 << 100.0f;
    // 100/6 rounds up to 17, so 42 updates of 17/7 would end at 102. The last one would pass 100
    // and is refused, which leaves 41 updates and 99.57.
    QTest::newRow("6: step 17, last update refused") << 6 << 41 << 99.5714417f;
    // The peak is slightly above 96 because it is a sum of 56 single-precision additions.
    QTest::newRow("8: 12.5 rounds to 12") << 8 << 56 << 96.0000305f;
    QTest::newRow("40: 2.5 rounds to 2") << 40 << 280 << 80.0f;
    // 100/200 is 0.5 and rounds to 0. Adding nothing changes no value, so the bar sends no signal
    // although all the keywords are searched.
    QTest::newRow("200: step 0") << 200 << 0 << 0.0f;
}

void SessionFlowTest::progressFigures()
{
    QFETCH(int, keywords);
    QFETCH(int, updates);
    QFETCH(float, peak);

    MemoryWeb web;
    web.setDefaultPage(NoResults);
    SessionBench bench(web);
    QList<float> values;
    connect(&bench.form.ProgressBar, &ProgressValue::changed, this, [&](float value) { values << value; });

    bench.search(numberedKeywords(keywords));

    // An empty list is accepted only where no progress is expected, since the code below would
    // otherwise take a missing signal for a peak of 0.
    QVERIFY(!values.isEmpty() || peak == 0.0f);
    // Drops the final value, the return to zero at the end of the search. With no values there is
    // nothing to drop, and the length must not become negative.
    const QList<float> rising = values.mid(0, values.size() - (values.isEmpty() ? 0 : 1));
    QCOMPARE(rising.size(), updates);
    const float reached = rising.isEmpty() ? 0.0f : rising.last();
    // Compared within a small tolerance, as the sum depends on float rounding. The message prints
    // nine digits, enough to identify a float exactly.
    QVERIFY2(qAbs(reached - peak) < 0.001f, qPrintable(QString::number(reached, 'g', 9)));
    QCOMPARE(bench.form.ProgressBar.value(), 0.0f);
    // Verification runs once for each search, not for each keyword, and also when there was no
    // keyword.
    QCOMPARE(bench.verifyCalls, 1);
    QCOMPARE(web.fetched().size(), 16 * keywords);
    QCOMPARE(bench.effects.statusTexts.last(), QStringLiteral("Done processing"));
    QCOMPARE(bench.pause.count, 0);
}

// Each row stops the search during one particular fetch. The number of fetches shows that nothing
// more was asked, and the number of progress updates shows whether the stop was noticed before or
// after the engine's own update. For the first four engines it is before: stopping in Yahoo, the
// second fetch, leaves just Infoseek's update.
void SessionFlowTest::stopTests_data()
{
    QTest::addColumn<int>("keywords");
    QTest::addColumn<QString>("stopDuring");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<int>("progressUpdates");

    QTest::newRow("infoseek") << 1 << "www.infoseek.com" << 1 << 1 << 0;
    QTest::newRow("yahoo") << 1 << "search.yahoo.com" << 1 << 2 << 1;
    QTest::newRow("excite") << 1 << "www.excite.com" << 1 << 3 << 2;
    QTest::newRow("first altavista") << 1 << "www.altavista.com" << 1 << 4 << 3;
    // AltaVista's requests are fetches 4 to 13. The row above stops at 4, so the stop is tested
    // between its requests and not only after the tenth.
    QTest::newRow("tenth altavista") << 1 << "www.altavista.com" << 10 << 13 << 3;
    // Four engines come before Lycos, so the fifth update is its own: from here on the bar moves
    // before the stop is tested. HotBot and WebCrawler behave alike, with 6 and 7.
    QTest::newRow("lycos: progress before the test") << 1 << "www.lycos.com" << 1 << 14 << 5;
    QTest::newRow("hotbot") << 1 << "www.hotbot.com" << 1 << 15 << 6;
    // Newsgroups are switched on in this test, so an unstopped pass would make a 17th fetch.
    QTest::newRow("webcrawler: no newsgroups") << 1 << "www.webcrawler.com" << 1 << 16 << 7;
    // The stop is not tested right after the newsgroup search. Pass 1 takes 16 + 1 fetches, and
    // the second keyword's Infoseek request, the 18th, still goes out before the search ends.
    QTest::newRow("newsgroups of pass 1: after the next infoseek")
        << 2 << "search.dejanews.com" << 1 << 18 << 7;
}

void SessionFlowTest::stopTests()
{
    QFETCH(int, keywords);
    QFETCH(QString, stopDuring);
    QFETCH(int, occurrence);
    QFETCH(int, fetches);
    QFETCH(int, progressUpdates);

    MemoryWeb web;
    web.setDefaultPage(NoResults);
    SessionBench bench(web);
    bench.form.checkNews.setValue(1);
    bench.form.listCurrent.append(QStringLiteral("stale"));
    int seen = 0;
    web.onFetch = [&](const QString& address) {
        // The counter grows only on fetches from the chosen host, as && skips the second half for
        // others. Later matches count past the wanted number, so stop is pressed once.
        if (hostOf(address) == stopDuring && ++seen == occurrence) {
            bench.session.Command3_Click();
        }
    };
    int updates = 0;
    // Counts rises only. The return to zero also sends a signal and must not be taken for an
    // engine's update.
    connect(&bench.form.ProgressBar, &ProgressValue::changed, this,
            [&](float value) { updates += value > 0; });

    bench.search(numberedKeywords(keywords));

    QCOMPARE(web.fetched().size(), fetches);
    QCOMPARE(updates, progressUpdates);
    QCOMPARE(bench.verifyCalls, 0);
    // The stop flag stays raised after the search has ended. It is the next start that lowers it,
    // as checked at the end.
    QCOMPARE(bench.form.killProg.value(), 1);
    QVERIFY(bench.form.listCurrent.isEmpty());
    QCOMPARE(bench.effects.statusTexts.last(), QStringLiteral("Done processing"));
    const QStringList clips = bench.effects.linesStartingWith(QStringLiteral("clip:"));
    QVERIFY(clips.contains(QStringLiteral("clip:searchAnim:hide")));
    // A stopped search never reaches the verification stage, so that stage's clip is not even
    // loaded.
    QVERIFY(!clips.contains(QStringLiteral("clip:Animation2:load:search.avi")));
    // The buttons are put back after a stop as well. Progress is not recorded in this list here,
    // so hiding the stop button is the last line.
    QCOMPARE(bench.effects.lines.last(), QStringLiteral("button:Command3:hide"));

    // The next search starts with the flag lowered.
    web.onFetch = nullptr;
    // The keywords are still in the form, so clicking again repeats the same search. The hook is
    // removed first, or it could act again during this run.
    bench.session.Command1_Click();
    QCOMPARE(bench.form.killProg.value(), 0);
    QCOMPARE(bench.verifyCalls, 1);
}

// The number of keywords is fixed when the search starts, so one added later waits for the next
// search.
void SessionFlowTest::keywordAddedDuringSearchIsNotSearched()
{
    MemoryWeb web;
    web.setDefaultPage(NoResults);
    SessionBench bench(web);
    web.onFetch = [&](const QString&) {
        // Without this test each of the 16 fetches would append another keyword.
        if (bench.form.trademarks.count() == 1) {
            bench.form.trademarks.append(QStringLiteral("late"));
        }
    };

    bench.search({QStringLiteral("acme")});

    QCOMPARE(web.fetched().size(), 16);
    for (const QString& address : web.fetched()) {
        QVERIFY2(!address.contains(QStringLiteral("late")), qPrintable(address));
    }
    QCOMPARE(bench.form.results.entries(), QStringList{"acme"});
    QCOMPARE(bench.verifyCalls, 1);
}

// The label reads the keyword from the form each time, so a rename shows from the second engine
// on. The query text and the entry in the results were taken before the first fetch and keep the
// old name.
void SessionFlowTest::keywordReadAtEachUse()
{
    MemoryWeb web;
    SessionBench bench(web);
    web.onFetch = [&](const QString&) { bench.form.trademarks.replace(0, QStringLiteral("renamed")); };

    bench.search({QStringLiteral("acme")});

    const QStringList labels = bench.effects.textsAfter(QStringLiteral("label:"));
    QCOMPARE(labels.at(0), QStringLiteral("Searching Infoseek for acme"));
    QCOMPARE(labels.at(1), QStringLiteral("Searching Yahoo for renamed"));
    // The query text is built once per pass, before the first fetch.
    for (const QString& address : web.fetched()) {
        // The keyword is matched with the = before it and the & after it, so a longer word
        // containing it would not pass.
        QVERIFY2(address.contains(QStringLiteral("=acme&")), qPrintable(address));
    }
    QCOMPARE(bench.form.results.entries(), QStringList{"acme"});
}

// A keyword that looks like a host is asked for as link: unless IgnoreLinks is set. The box is
// ticked during the first pass, at Yahoo, yet that pass keeps link: to its end and the second pass
// goes without.
void SessionFlowTest::ignoreLinksTakesEffectInTheNextPass()
{
    MemoryWeb web;
    SessionBench bench(web);
    web.onFetch = [&](const QString& address) {
        if (hostOf(address) == QStringLiteral("search.yahoo.com")) {
            bench.form.IgnoreLinks.setValue(1);
        }
    };

    bench.search({QStringLiteral("www.a.com"), QStringLiteral("www.b.com")});

    const QStringList fetched = web.fetched();
    // The link: pass makes 15 requests, one fewer than the plain pass. The two slices below depend
    // on this split.
    QCOMPARE(fetched.size(), 15 + 16);
    for (const QString& address : fetched.mid(0, 15)) {
        QVERIFY2(address.contains(QStringLiteral("=link:www.a.com&")), qPrintable(address));
    }
    for (const QString& address : fetched.mid(15)) {
        QVERIFY2(address.contains(QStringLiteral("=www.b.com&")), qPrintable(address));
    }
    QCOMPARE(hostOf(fetched.last()), QStringLiteral("www.webcrawler.com"));
}

// Unlike IgnoreLinks, this setting is read after the engines have been asked, so ticking the box
// during the pass still adds the newsgroup search as the 17th fetch.
void SessionFlowTest::checkNewsTakesEffectInTheSamePass()
{
    MemoryWeb web;
    SessionBench bench(web);
    web.onFetch = [&](const QString&) { bench.form.checkNews.setValue(1); };

    bench.search({QStringLiteral("acme")});

    QCOMPARE(web.fetched().size(), 17);
    QCOMPARE(web.fetched().last(),
             QStringLiteral("http://search.dejanews.com/dnquery.xp?QRY=acme"
                            "&defaultOp=AND&svcclass=dncurrent&maxhits=100&ST=QS&format=terse"));
}

void SessionFlowTest::failedFetchCostsOnlyItsOwnLinks()
{
    MemoryWeb web;
    SessionBench bench(web);
    // Built with the same table and hosts as the session uses, because a page or failure in the
    // web is tied to the exact address.
    const QString infoseek = EngineAddress(engineTable()[Infoseek], bench.hosts.host("infoseek"), "acme");
    const QString yahoo = EngineAddress(engineTable()[Yahoo], bench.hosts.host("yahoo"), "acme");
    web.failOn(infoseek);
    web.setPage(yahoo, QStringLiteral("<a href=\"http://found.test/page.html\">"));

    bench.search({QStringLiteral("acme")});

    QCOMPARE(bench.form.results.entries(), (QStringList{"acme", "http://found.test/page.html"}));
    QCOMPARE(web.fetched().size(), 16);
    // A failed fetch is an ordinary event of a search: it triggers no pause, and the remaining
    // requests are still made. Verification follows because Yahoo answered.
    QCOMPARE(bench.pause.count, 0);
    QCOMPARE(bench.verifyCalls, 1);
}

// Decides what counts as an answer when the text may begin with HTTP headers. A document without
// headers and a 200 do; the 302, 404 and 502 here do not, even where a page follows the headers.
void SessionFlowTest::anAnswerWithAFailingStatusIsNoAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("answered");
    QTest::newRow("document alone") << "<html>no pages found</html>" << true;
    QTest::newRow("200 through the proxy") << "HTTP/1.0 200 OK\r\n\r\n<html>no pages found</html>" << true;
    QTest::newRow("502 of a proxy whose upstream is down")
        << "HTTP/1.0 502 Bad Gateway\r\nContent-Type: text/html\r\n\r\n<html>upstream down</html>" << false;
    QTest::newRow("captive portal's redirect")
        << "HTTP/1.1 302 Found\r\nLocation: http://portal.test/\r\n\r\n"
        << false;
    // The status is recognised although no blank line ends the headers and no document follows.
    QTest::newRow("404 status line alone") << "HTTP/1.0 404 Not Found\r\n" << false;
    // Starting with HTTP is not enough to be taken for a status line; this text has no status code
    // and counts as a page.
    QTest::newRow("a document that starts with HTTP") << "HTTP/2 is faster" << true;
}

// An engine that sends only an error answer has not answered: its keyword
// is marked so, and its stored pages are not walked to Gone.
void SessionFlowTest::anAnswerWithAFailingStatusIsNoAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, answered);
    MemoryWeb web;
    SessionBench bench(web);
    // Infoseek alone has a page, so the kind of the keyword's line depends on this one answer.
    web.setPage(EngineAddress(engineTable()[Infoseek], bench.hosts.host("infoseek"), "acme"), answer);

    bench.search({QStringLiteral("acme")});

    QCOMPARE(bench.form.results.kindAt(0),
             answered ? EntryKind::KeywordLine : EntryKind::UnansweredKeywordLine);
}

void SessionFlowTest::missingClipsLeaveTheSearchRunning()
{
    MemoryWeb web;
    web.setDefaultPage(NoResults);
    SessionBench bench(web);
    // The bench's constructor lists two clips as existing, so they have to be removed after it has
    // run.
    bench.effects.existingClips.clear();

    bench.search({QStringLiteral("acme")});

    QCOMPARE(web.fetched().size(), 16);
    QCOMPARE(bench.verifyCalls, 1);
    QCOMPARE(bench.effects.statusTexts.last(), QStringLiteral("Done processing"));
    QCOMPARE(bench.pause.count, 0);
    QVERIFY(bench.effects.lines.contains(QStringLiteral("button:Command1:enable")));
}

void SessionFlowTest::startSearchCannotBeEnteredTwice()
{
    MemoryWeb web;
    web.setDefaultPage(NoResults);
    SessionBench bench(web);
    // Each of the 16 fetches clicks start again from inside the running search. The clicks are
    // ignored, not queued: one pass, one verification and one "Processing request....." remain.
    web.onFetch = [&](const QString&) { bench.session.Command1_Click(); };

    bench.search({QStringLiteral("acme")});

    QCOMPARE(web.fetched().size(), 16);
    QCOMPARE(bench.verifyCalls, 1);
    QCOMPARE(bench.effects.statusTexts.count(QStringLiteral("Processing request.....")), 1);
}

void SessionFlowTest::runningOutOfMemoryEndsTheSearchAsAStopDoes_data()
{
    QTest::addColumn<bool>("whileVerifying");
    QTest::newRow("while gathering links") << false;
    QTest::newRow("while verifying") << true;
}

// The failure is injected: a fetch, or verification, throws std::bad_alloc.
// The search ends there with its buttons and clips put back, says so, and
// the next search runs whole.
void SessionFlowTest::runningOutOfMemoryEndsTheSearchAsAStopDoes()
{
    QFETCH(bool, whileVerifying);
    MemoryWeb web;
    web.setDefaultPage(NoResults);
    // Captured by reference in both lambdas, so clearing it later lets the same session run again
    // without the failure.
    bool memoryRunsOut = true;
    SessionBench bench(web);
    // A session of its own on the bench's context, because the verification step is given at
    // construction and the bench's own cannot be made to throw. The form and recorded effects are
    // still the bench's.
    SearchSession session(bench.context, [&] {
        if (whileVerifying && memoryRunsOut) {
            throw std::bad_alloc();
        }
        return true;
    });
    web.onFetch = [&](const QString&) {
        // Throws early in the first pass, so a session that treated this like a failed fetch would
        // go on and show more than two fetches.
        if (!whileVerifying && memoryRunsOut && web.fetched().size() == 2) {
            throw std::bad_alloc();
        }
    };
    bench.setKeywords({QStringLiteral("acme")});

    session.Command1_Click();

    QVERIFY(session.ranOutOfMemory());
    QVERIFY(!session.isRunning());
    // The two rows differ here: a failure during verification comes after the full pass of 16.
    QCOMPARE(web.fetched().size(), whileVerifying ? 16 : 2);
    const QStringList& lines = bench.effects.lines;
    QCOMPARE(bench.effects.statusTexts.last(), QStringLiteral("Done processing"));
    QVERIFY(lines.contains(QStringLiteral("button:Command1:caption:Start Search")));
    // Takes the list from the last restored caption to its end. Comparing that tail shows that the
    // buttons are put back in this order and that nothing else happens afterwards.
    QCOMPARE(lines.mid(lines.lastIndexOf(QStringLiteral("button:Command1:caption:Start Search"))),
             (QStringList{"button:Command1:caption:Start Search", "button:Command1:enable",
                          "button:Command3:hide"}));
    QVERIFY(lines.contains(QStringLiteral("clip:searchAnim:stop")));

    memoryRunsOut = false;
    // Empties the fetch log, so that the 16 below counts the second search alone.
    web.clearLog();
    session.Command1_Click();
    // The flag tells of the latest search only: a new start clears it.
    QVERIFY(!session.ranOutOfMemory());
    QCOMPARE(web.fetched().size(), 16);
}

// Pages are checked if at least one query was answered or there is a site to crawl. One answer is
// enough for the whole search, even if the second keyword got none. A search without keywords is
// checked too, since no query of it went unanswered.
void SessionFlowTest::aSearchThatCouldAskNothingChecksNothing_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<bool>("infoseekAnswers");
    QTest::addColumn<bool>("siteToCrawl");
    QTest::addColumn<bool>("checked");

    const QStringList one{QStringLiteral("acme")};
    const QStringList two{QStringLiteral("acme"), QStringLiteral("bolt")};
    QTest::newRow("no engine answered") << one << false << false << false;
    QTest::newRow("no engine answered for either keyword") << two << false << false << false;
    QTest::newRow("one engine answered") << one << true << false << true;
    QTest::newRow("one engine answered for the first keyword") << two << true << false << true;
    QTest::newRow("no engine answered, a site to crawl") << one << false << true << true;
    QTest::newRow("no keyword") << QStringList() << false << false << true;
}

// Checking would rewrite the report with nothing in it: the session leaves
// it as a stop before the check does.
void SessionFlowTest::aSearchThatCouldAskNothingChecksNothing()
{
    QFETCH(QStringList, keywords);
    QFETCH(bool, infoseekAnswers);
    QFETCH(bool, siteToCrawl);
    QFETCH(bool, checked);
    MemoryWeb web;
    SessionBench bench(web);
    if (infoseekAnswers) {
        // The page holds no links and still counts as an answer. It is set for acme alone, so in
        // the rows with two keywords bolt stays unanswered.
        web.setPage(EngineAddress(engineTable()[Infoseek], bench.hosts.host("infoseek"), "acme"), NoResults);
    }
    if (siteToCrawl) {
        bench.form.spiderSites.append(QStringLiteral("site.test"));
        bench.form.spiderLevel.setText(QStringLiteral("1"));
    }

    bench.search(keywords);

    QCOMPARE(bench.verifyCalls, checked ? 1 : 0);
    // checkedPages must agree with the calls actually made, so a caller can tell a skipped check
    // from one that ran.
    QCOMPARE(bench.session.checkedPages(), checked);
    QCOMPARE(bench.effects.statusTexts.last(), QStringLiteral("Done processing"));
    // Skipping verification still ends the search in the normal way, with the search clip hidden
    // and the final status shown.
    QVERIFY(bench.effects.lines.contains(QStringLiteral("clip:searchAnim:hide")));
}

// The session runs without a window here, so the test needs no GUI application.
QTEST_GUILESS_MAIN(SessionFlowTest)
#include "SessionFlowTest.moc"
