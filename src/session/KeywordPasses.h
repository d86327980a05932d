#pragma once

#include "core/Context.h"
#include "core/PageSource.h"
#include "session/RobotsGate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace qv {

class FailureRule;
class ListModel;
struct ModernSearch;

// Whether the passes left nothing to check because nothing could be asked:
// there are keyword lines, no engine or source answered for any of them,
// and no page stands in the candidate list (no crawl or newsgroup found one).
bool nothingCouldBeAsked(const ListModel& results);

// The web as the engines' queries of one pass see it: notes whether any
// engine answered, that is sent any text at all, unless it came with a
// status line that is no success (a proxy whose upstream is down, a captive
// portal).
class AnswerWatch : public PageSource
{
public:
    explicit AnswerWatch(PageSource& web) : m_web(web) {}
    QString FetchPage(const QString& address) override
    {
        ++m_queries;
        QString page = m_web.FetchPage(address);
        const bool answer = isAnswer(page);
        m_answered = m_answered || answer;
        const ReachFailure failure = answer ? ReachFailure::None : m_web.reachFailure();
        m_unreachedQueries +=
            failure == ReachFailure::NameNotFound || failure == ReachFailure::Refused ? 1 : 0;
        return page;
    }
    // The simple request is answered with the document alone; the proxied
    // one with "HTTP/1.0 200 OK" and the like before it.
    static bool isAnswer(const QString& page);
    void expectPages(const QStringList& addresses) override { m_web.expectPages(addresses); }
    bool fetchesAhead() const override { return m_web.fetchesAhead(); }
    bool answered() const { return m_answered; }
    // Since it was made: every query was asked, and none reached a server
    // because its name is not known or it refused the connection.
    bool everyQueryUnreached() const { return m_queries > 0 && m_unreachedQueries == m_queries; }
    // Forgets whether an engine answered; the counts of queries stay.
    void reset() { m_answered = false; }
    ReachFailure reachFailure() const override { return m_web.reachFailure(); }

private:
    PageSource& m_web;
    bool m_answered = false;
    int m_queries = 0;
    int m_unreachedQueries = 0;
};

// The keyword passes of one search, one for each keyword of trademarks:
// the engines in their order, the additional sites and the newsgroups. On
// the modern web (`modern` given) the engine steps ask its sources that
// serve the keyword instead, and the crawl honours each site's robots.txt.
// A feed at a fixed address is fetched once, at the first pass it serves;
// its links join every pass it serves.
class KeywordPasses
{
public:
    KeywordPasses(Context& context, FailureRule& rule, int lastIndex, int progressStep,
                  ModernSearch* modern = nullptr);

    // Runs the passes; false when a stop test found killProg raised.
    bool run();
    // On the classic web: the engines' and the newsgroup's queries were asked
    // and none of their servers could be reached, each for its name not
    // being known or its refusal: the catalogue no longer answers.
    bool catalogueUnreached() const { return !m_modern && m_engineWeb.everyQueryUnreached(); }

private:
    bool runPass();
    void noteUnservedKeywords();
    bool askEngines();
    QStringList engineAddresses() const;
    bool askSources();
    QStringList sourceAddresses() const;
    void askSource(const SearchSource& source, qsizetype row);
    SourceAnswer answerOf(const SearchSource& source, qsizetype row);
    void askPagesFoundBefore();
    void listCandidates(const QString& sourceName, const QStringList& links);
    bool advanceBy(float share);
    void appendKeywordLine();
    bool askSingle(int engine);
    bool askAltaVista();
    void askWebCrawler();
    void searchExtras();
    void markUnanswered();

    QString keyword() const;
    void showLabel(const QString& caption);
    void showEngineLabel(int engine);
    void harvest(int engine, int request = 0);
    void repaintResults();
    void advanceProgress();
    bool stopRequested();
    bool stopHeardWhileWeighing();

    Context& m_context;
    AnswerWatch m_engineWeb;
    Context m_engineContext; // the context with the watched web, for the engines' queries
    FailureRule& m_rule;
    const int m_lastIndex;
    const int m_progressStep;
    int m_index = 0;
    int m_keywordLine = -1; // where this pass's keyword line stands in results
    ModernSearch* m_modern;
    std::optional<RobotsGate> m_robots; // on the modern web
    QElapsedTimer m_sinceEvents;        // since the robots weighing last let events in
    bool m_sourceAnswered = false;
    QString m_queryText;
    QHash<qsizetype, SourceAnswer> m_fixedAnswers; // by source row: fetched once per search
    QSet<qsizetype> m_servedRows;                  // the source rows some pass asked
};

} // namespace qv
