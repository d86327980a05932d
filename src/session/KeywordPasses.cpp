#include "session/KeywordPasses.h"

#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/ExpectedPages.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/StepFailure.h"
#include "core/WindowEffects.h"
#include "harvest/Harvesters.h"
#include "session/AdditionalSites.h"
#include "session/EngineCatalogue.h"
#include "session/ModernSearch.h"
#include "sources/PagesFoundBefore.h"

#include <QRegularExpression>
#include <QTimer>

namespace qv {

namespace {

// Tells the modern search's fetch which queries come next for as long as it lives.
class ExpectedQueries
{
public:
    ExpectedQueries(const ModernSearch& modern, const QStringList& addresses) : m_modern(modern)
    {
        expect(addresses);
    }
    ~ExpectedQueries() { expect({}); }
    ExpectedQueries(const ExpectedQueries&) = delete;
    ExpectedQueries& operator=(const ExpectedQueries&) = delete;

private:
    void expect(const QStringList& addresses) const
    {
        if (m_modern.expectFetches) {
            m_modern.expectFetches(addresses);
        }
    }

    const ModernSearch& m_modern;
};

} // namespace

bool AnswerWatch::isAnswer(const QString& page)
{
    static const QRegularExpression statusLine(QStringLiteral("\\AHTTP/\\d+\\.\\d+ +(\\d{3})(?:[ \\r\\n]|$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (page.isEmpty()) {
        return false;
    }
    const QRegularExpressionMatch status = statusLine.match(page);
    return !status.hasMatch() || status.capturedView(1).startsWith(QLatin1Char('2'));
}

bool nothingCouldBeAsked(const ListModel& results)
{
    bool keywordSeen = false;
    for (int i = 0; i < results.count(); ++i) {
        const EntryKind kind = results.kindAt(i);
        if (kind != EntryKind::UnansweredKeywordLine) {
            return false;
        }
        keywordSeen = true;
    }
    return keywordSeen;
}

KeywordPasses::KeywordPasses(Context& context, FailureRule& rule, int lastIndex, int progressStep,
                             ModernSearch* modern)
    : m_context(context),
      m_engineWeb(context.web), m_engineContext{context.form, context.effects, m_engineWeb, context.pause,
                                                context.hosts},
      m_rule(rule), m_lastIndex(lastIndex), m_progressStep(progressStep), m_modern(modern)
{
    if (m_modern) {
        m_robots.emplace(m_modern->fetch, [this] { return stopHeardWhileWeighing(); });
    }
}

bool KeywordPasses::run()
{
    while (m_index <= m_lastIndex) {
        if (!runPass()) {
            return false;
        }
    }
    noteUnservedKeywords();
    return true;
}

// A row bound to a keyword that no pass searched was never asked.
void KeywordPasses::noteUnservedKeywords()
{
    if (!m_modern) {
        return;
    }
    const SearchSources& sources = m_modern->sources;
    for (qsizetype row = 0; row < sources.size(); ++row) {
        if (!m_servedRows.contains(row)) {
            m_modern->noteProblem(
                QStringLiteral("%1 serves the keyword \"%2\", which is not among the keywords "
                               "searched: it was not asked.")
                    .arg(sources.at(row).name, sources.at(row).keyword.trimmed()));
        }
    }
}

bool KeywordPasses::runPass()
{
    m_engineWeb.reset();
    m_sourceAnswered = false;
    m_keywordLine = -1;
    if (!(m_modern ? askSources() : askEngines())) {
        return false;
    }
    ++m_index;
    if (stopRequested()) {
        return false;
    }
    searchExtras();
    markUnanswered();
    return true;
}

// Verification leaves the stored pages of such a keyword as they are: the
// search could not tell whether they are still found.
void KeywordPasses::markUnanswered()
{
    if (m_keywordLine >= 0 && !m_engineWeb.answered() && !m_sourceAnswered) {
        m_rule.step(
            [&] { m_context.form.results.setKindAt(m_keywordLine, EntryKind::UnansweredKeywordLine); });
    }
}

// The stop tests sit at different places in the engine steps; each engine
// step moves the bar exactly once.
bool KeywordPasses::askEngines()
{
    showEngineLabel(Infoseek);
    appendKeywordLine();
    const ExpectedPages queries(m_engineWeb, engineAddresses());
    harvest(Infoseek);
    repaintResults();
    if (stopRequested()) {
        return false;
    }
    advanceProgress();

    showEngineLabel(Yahoo);
    harvest(Yahoo);
    if (stopRequested()) {
        return false;
    }
    advanceProgress();
    repaintResults();

    showEngineLabel(Excite);
    harvest(Excite);
    if (stopRequested()) {
        return false;
    }
    advanceProgress();

    if (!askAltaVista()) {
        return false;
    }
    if (!askSingle(Lycos) || !askSingle(HotBot)) {
        return false;
    }
    askWebCrawler();
    return true;
}

// The queries of the engine steps, in the order the steps ask them.
QStringList KeywordPasses::engineAddresses() const
{
    QStringList addresses;
    const auto add = [&](int engine, int request) {
        const EngineRow& row = engineTable()[engine];
        addresses << EngineAddress(row, m_context.hosts.host(row.tag), m_queryText, request);
    };
    for (int engine : {Infoseek, Yahoo, Excite}) {
        add(engine, 0);
    }
    for (int request = 0; request < engineTable()[AltaVista].requestsPerKeyword; ++request) {
        add(AltaVista, request);
    }
    add(Lycos, 0);
    add(HotBot, 0);
    if (AsksEngine(engineTable()[WebCrawler], m_queryText)) {
        add(WebCrawler, 0);
    }
    return addresses;
}

void KeywordPasses::appendKeywordLine()
{
    MainForm& form = m_context.form;
    m_rule.step([&] { m_queryText = QueryText(keyword(), form.IgnoreLinks.isTicked()); });
    m_rule.step([&] {
        form.results.append(keyword(), EntryKind::KeywordLine);
        m_keywordLine = form.results.count() - 1;
    });
}

// Each source, "Pages found before" included, moves the bar by its share
// of the pass's engine steps; with none to ask the pass moves it whole.
bool KeywordPasses::askSources()
{
    const SearchSources& sources = m_modern->sources;
    const int asked = static_cast<int>(sources.size()) + (m_modern->pagesFoundBefore ? 1 : 0);
    const float share = static_cast<float>(m_progressStep) / static_cast<float>(qMax(asked, 1));
    appendKeywordLine();
    const ExpectedQueries queries(*m_modern, sourceAddresses());
    for (qsizetype row = 0; row < sources.size(); ++row) {
        const SearchSource& source = sources.at(row);
        if (m_rule.test([&] { return servesKeyword(source, keyword()); })) {
            m_servedRows.insert(row);
            showLabel(QStringLiteral("Searching ") + source.name + QStringLiteral(" for ") + keyword());
            askSource(source, row);
        }
        if (!advanceBy(share)) {
            return false;
        }
    }
    if (m_modern->pagesFoundBefore) {
        showLabel(QStringLiteral("Searching ") + PagesFoundBeforeName + QStringLiteral(" for ") + keyword());
        askPagesFoundBefore();
        return advanceBy(share);
    }
    return asked > 0 || advanceBy(share);
}

// After a source: the list repainted, the bar moved, and the stop test.
bool KeywordPasses::advanceBy(float share)
{
    ProgressValue& bar = m_context.form.ProgressBar;
    repaintResults();
    m_rule.step([&] { bar.setValue(bar.value() + share); });
    return !stopRequested();
}

// The queries of the sources a pass asks, in their order. A source that
// cannot be asked sends none, nor does a fixed feed already fetched.
QStringList KeywordPasses::sourceAddresses() const
{
    QStringList addresses;
    const SearchSources& sources = m_modern->sources;
    for (qsizetype row = 0; row < sources.size(); ++row) {
        const SearchSource& source = sources.at(row);
        if (!servesKeyword(source, keyword()) || !sourceProblem(source).isEmpty()) {
            continue;
        }
        if (!hasFixedAddress(source)) {
            addresses << expandTemplate(source.addressTemplate, keyword());
        } else if (!m_fixedAnswers.contains(row)) {
            addresses << source.addressTemplate;
        }
    }
    return addresses;
}

// An answer that could not be read (an error page, a body that is not what
// the kind sends) is no answer: the keyword's stored pages stay as they are
// unless another source answers.
void KeywordPasses::askSource(const SearchSource& source, qsizetype row)
{
    m_rule.step([&] {
        const SourceAnswer answer = answerOf(source, row);
        const bool answered = answer.status == AnswerStatus::Links || answer.status == AnswerStatus::NoLinks;
        m_sourceAnswered = m_sourceAnswered || answered;
        if (!answered) {
            m_modern->noteProblem(answer.message);
        }
        listCandidates(source.name, answer.links);
    });
}

SourceAnswer KeywordPasses::answerOf(const SearchSource& source, qsizetype row)
{
    if (!hasFixedAddress(source)) {
        return trySource(source, keyword(), m_modern->fetch);
    }
    auto found = m_fixedAnswers.constFind(row);
    if (found == m_fixedAnswers.constEnd()) {
        found = m_fixedAnswers.insert(row, trySource(source, QString(), m_modern->fetch));
    }
    return *found;
}

// The history's pages are no answer of the web: they alone never let the
// walk take a keyword's other stored pages to Gone.
void KeywordPasses::askPagesFoundBefore()
{
    m_rule.step([&] {
        QStringList pages;
        try {
            pages = m_modern->pagesFoundBefore(keyword());
        } catch (const StepFailure& failure) {
            m_modern->noteProblem(QStringLiteral("%1 could not read the history (%2): the pages found "
                                                 "before that it could not list were not checked again.")
                                      .arg(PagesFoundBeforeName, failure.description()));
        }
        listCandidates(PagesFoundBeforeName, pages);
    });
}

void KeywordPasses::listCandidates(const QString& sourceName, const QStringList& links)
{
    for (const QString& link : links) {
        m_modern->listings.add(keyword(), link, sourceName);
    }
    AppendCandidateLinks(m_context, links);
}

bool KeywordPasses::askSingle(int engine)
{
    showEngineLabel(engine);
    harvest(engine);
    advanceProgress();
    return !stopRequested();
}

bool KeywordPasses::askAltaVista()
{
    showEngineLabel(AltaVista);
    for (int request = 0; request < engineTable()[AltaVista].requestsPerKeyword; ++request) {
        showEngineLabel(AltaVista);
        harvest(AltaVista, request);
        if (stopRequested()) {
            return false;
        }
    }
    advanceProgress();
    return true;
}

void KeywordPasses::askWebCrawler()
{
    if (m_rule.test([&] { return AsksEngine(engineTable()[WebCrawler], m_queryText); })) {
        showEngineLabel(WebCrawler);
        harvest(WebCrawler);
    }
    advanceProgress();
}

void KeywordPasses::searchExtras()
{
    MainForm& form = m_context.form;
    showLabel(QStringLiteral("Spidering Additional Sites"));
    if (m_rule.test([&] { return form.spiderSites.count() >= 1; })) {
        CrawlFilter mayCrawl;
        if (m_robots) {
            mayCrawl = [this](const QString& address) { return m_robots->allows(address); };
        }
        CrawlAdditionalSites(m_context, m_rule, mayCrawl);
    }
    if (m_rule.test([&] { return form.checkNews.value() == 1; })) {
        const NewsgroupRow& news = newsgroupRow();
        showLabel(news.label);
        m_rule.step([&] {
            HarvestNewsLinks(m_engineContext,
                             NewsgroupAddress(m_context.hosts.host(news.hostKey), m_queryText),
                             news.filterText);
        });
    }
}

// Read at every use: the list stays editable while a search runs.
QString KeywordPasses::keyword() const
{
    return m_context.form.trademarks.at(m_index);
}

void KeywordPasses::showLabel(const QString& caption)
{
    m_rule.step([&] { m_context.effects.setProgressLabel(caption); });
}

void KeywordPasses::showEngineLabel(int engine)
{
    m_rule.step([&] { m_context.effects.setProgressLabel(engineTable()[engine].label + keyword()); });
}

void KeywordPasses::harvest(int engine, int request)
{
    const EngineRow& row = engineTable()[engine];
    m_rule.step([&] {
        HarvestEngineLinks(m_engineContext,
                           EngineAddress(row, m_context.hosts.host(row.tag), m_queryText, request), row.tag);
    });
}

void KeywordPasses::repaintResults()
{
    m_rule.step([&] { m_context.effects.repaintList(m_context.form.results); });
}

// Single precision, as the bar holds it; an update past 100 is refused by
// the bar and it keeps its value.
void KeywordPasses::advanceProgress()
{
    ProgressValue& bar = m_context.form.ProgressBar;
    m_rule.step([&] { bar.setValue(bar.value() + static_cast<float>(m_progressStep) / 7.0f); });
}

// Weighing many links against a hostile site's rules takes a while with no
// fetch waiting in between: events are let in now and then so that Stop
// (and a stopping signal) are heard.
bool KeywordPasses::stopHeardWhileWeighing()
{
    constexpr qint64 eventsEveryMs = 50;
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= eventsEveryMs) {
        // A timer due at once, so that the yield returns when nothing else
        // is pending rather than wait for an event.
        QTimer::singleShot(0, [] {});
        m_context.effects.yieldToEvents();
        m_sinceEvents.start();
    }
    return stopRequested();
}

bool KeywordPasses::stopRequested()
{
    return m_rule.test([&] { return m_context.form.killProg.value() == 1; });
}

} // namespace qv
