#pragma once

#include <QString>

namespace qv {

class FailureRule;
struct Context;

// The keyword passes of one search, one for each keyword of trademarks:
// the engines in their order, the additional sites and the newsgroups.
class KeywordPasses
{
public:
    KeywordPasses(Context& context, FailureRule& rule, int lastIndex, int progressStep);

    // Runs the passes; false when a stop test found killProg raised.
    bool run();

private:
    bool runPass();
    bool askEngines();
    bool askSingle(int engine);
    bool askAltaVista();
    void askWebCrawler();
    void searchExtras();

    QString keyword() const;
    void showLabel(const QString& caption);
    void showEngineLabel(int engine);
    void harvest(int engine, int request = 0);
    void repaintResults();
    void advanceProgress();
    bool stopRequested();

    Context& m_context;
    FailureRule& m_rule;
    const int m_lastIndex;
    const int m_progressStep;
    int m_index = 0;
    QString m_queryText;
};

} // namespace qv
