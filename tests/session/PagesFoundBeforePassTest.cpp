#include "SessionBench.h"
#include "core/PageSource.h"
#include "core/StepFailure.h"
#include "session/ModernSearch.h"
#include "sources/PagesFoundBefore.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

const QString Keyword = QStringLiteral("acme");
const QString SourceAddress = QStringLiteral("http://finder.test/ask?q={query}");

// No page of it is ever fetched: the passes ask the modern search's fetch.
class NoWeb : public PageSource
{
public:
    QString FetchPage(const QString&) override { return {}; }
};

} // namespace

// The keyword passes of a modern search with the built-in source "Pages
// found before": what it adds to the candidates, which sources each page is
// listed by, and what it does not count as.
class PagesFoundBeforePassTest : public QObject
{
    Q_OBJECT

private:
    NoWeb m_web;
    std::unique_ptr<SessionBench> m_bench;
    ModernSearch m_modern;

    // The source answers with a results page holding these links, or fails.
    void sourceAnswers(const QStringList& links, bool fails = false)
    {
        m_modern.fetch = [links, fails](const QString&) {
            SourceReply reply;
            if (fails) {
                reply.failure = QStringLiteral("finder.test could not be fetched (no answer).");
                return reply;
            }
            reply.httpStatus = 200;
            for (const QString& link : links) {
                reply.body += QStringLiteral("<a href=\"%1\">x</a>").arg(link);
            }
            return reply;
        };
    }

    void historyHolds(const QStringList& pages)
    {
        m_modern.pagesFoundBefore = [pages](const QString& keyword) {
            return keyword == Keyword ? pages : QStringList();
        };
    }

    void search()
    {
        m_bench->session.setModernSearch(&m_modern);
        m_bench->search({Keyword});
    }

private Q_SLOTS:
    void init()
    {
        m_bench = std::make_unique<SessionBench>(m_web);
        m_modern = ModernSearch{};
        m_modern.sources = {
            SearchSource{QStringLiteral("finder"), SourceKind::ResultsPage, SourceAddress, true}};
    }

    void cleanup() { m_bench.reset(); }

    void theHistorysPagesFollowTheSourcesLinks()
    {
        sourceAnswers({"http://b.test/", "http://c.test/"});
        historyHolds({"http://a.test/", "http://b.test/"});
        search();
        QCOMPARE(m_bench->form.results.entries(),
                 (QStringList{Keyword, "http://b.test/", "http://c.test/", "http://a.test/"}));
        QCOMPARE(m_bench->form.results.kindAt(0), EntryKind::KeywordLine);
        const PageListings& listed = m_modern.listings;
        QCOMPARE(listed.sourcesOf(Keyword, "http://b.test/"), (QStringList{"finder", PagesFoundBeforeName}));
        QCOMPARE(listed.sourcesOf(Keyword, "http://c.test/"), QStringList{"finder"});
        QCOMPARE(listed.sourcesOf(Keyword, "http://a.test/"), QStringList{PagesFoundBeforeName});
        QCOMPARE(m_bench->effects.textsAfter(QStringLiteral("label:"))
                     .filter(QStringLiteral("Searching"))
                     .join(u'|'),
                 QStringLiteral("Searching finder for acme|Searching Pages found before for acme"));
        QVERIFY(m_modern.problems.isEmpty());
    }

    // Its pages are no answer of the web: with the source failing, the
    // keyword stays unanswered, yet its known pages are candidates.
    void itsPagesAloneAreNoAnswer()
    {
        sourceAnswers({}, true);
        historyHolds({"http://a.test/"});
        search();
        QCOMPARE(m_bench->form.results.entries(), (QStringList{Keyword, "http://a.test/"}));
        QCOMPARE(m_bench->form.results.kindAt(0), EntryKind::UnansweredKeywordLine);
    }

    // A history that cannot be read is said once; the sources' links stay.
    void aHistoryThatCannotBeReadIsSaid()
    {
        sourceAnswers({"http://b.test/"});
        m_modern.pagesFoundBefore = [](const QString&) -> QStringList {
            throw StepFailure(FailureKind::Database, QStringLiteral("disk I/O error"));
        };
        search();
        QCOMPARE(m_bench->form.results.entries(), (QStringList{Keyword, "http://b.test/"}));
        QCOMPARE(m_modern.problems.size(), 1);
        QVERIFY2(m_modern.problems.constFirst().contains(QStringLiteral("disk I/O error")),
                 qPrintable(m_modern.problems.constFirst()));
        QCOMPARE(m_bench->pause.count, 0); // handled where it arose, not a failed step
    }

    // Alone, the pass moves the bar by its whole share and goes on to
    // verification; with nothing at all to ask and nothing found, the search
    // checks nothing and leaves the report as it was.
    void thePassMovesTheBarWithoutASource_data()
    {
        QTest::addColumn<bool>("pagesFoundBefore");
        QTest::newRow("Pages found before alone") << true;
        QTest::newRow("nothing to ask") << false;
    }

    void thePassMovesTheBarWithoutASource()
    {
        QFETCH(bool, pagesFoundBefore);
        m_modern.sources.clear();
        if (pagesFoundBefore) {
            historyHolds({"http://a.test/"});
        }
        m_bench->setKeywords({Keyword, QStringLiteral("bolt")});
        float barAtVerification = -1.0f;
        SessionBench& bench = *m_bench;
        SearchSession session(bench.context, [&] {
            barAtVerification = bench.form.ProgressBar.value();
            return true;
        });
        session.setModernSearch(&m_modern);
        session.Command1_Click();
        QCOMPARE(barAtVerification, pagesFoundBefore ? 100.0f : -1.0f);
        QCOMPARE(session.checkedPages(), pagesFoundBefore);
        QCOMPARE(bench.form.results.entries().contains(QStringLiteral("http://a.test/")), pagesFoundBefore);
    }
};

QTEST_GUILESS_MAIN(PagesFoundBeforePassTest)
#include "PagesFoundBeforePassTest.moc"
