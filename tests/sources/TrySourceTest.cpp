/*
 * Tries one search source against answers held in memory, and checks both the status of the result
 * and the text that describes it. Most cases go through a MemoryWeb, which gives out a prepared
 * page or fails, and which lists the addresses fetched. The last case passes its own fetch
 * function instead, because it has to supply a status number along with the body.
 */
#include "sources/TrySource.h"

#include "sources/SearchSource.h"
#include "support/memoryweb/MemoryWeb.h"

#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(qv::AnswerStatus)

namespace {

// The last value leaves the source unticked, so each try here also shows that the tick is not
// asked for.
const SearchSource Searx{QStringLiteral("Searx"), SourceKind::SearxngJson,
                         QStringLiteral("http://searx.test/search?q={query}&format=json"), false};
// The template filled in for "acme tools", with the space turned into %20. The page is stored
// under this exact text, so a different encoding would not find it.
const QString AcmeAddress = QStringLiteral("http://searx.test/search?q=acme%20tools&format=json");

} // namespace

class TrySourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Try asks once, ticked or not, and says how it went.
    void triesThroughAPageSource_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<AnswerStatus>("status");
        QTest::addColumn<QString>("summary");

        QTest::newRow("two links")
            << "{\"results\":[{\"url\":\"http://a.test/\"},{\"url\":\"http://b.test/\"}]}" << false
            << AnswerStatus::Links << "2 links came back:\nhttp://a.test/\nhttp://b.test/";
        QTest::newRow("one link") << "{\"results\":[{\"url\":\"http://a.test/\"}]}" << false
                                  << AnswerStatus::Links << "1 link came back:\nhttp://a.test/";
        // A readable answer with an empty list is NoLinks, while an empty body, as in the next
        // row, is NoAnswer.
        QTest::newRow("none") << "{\"results\":[]}" << false << AnswerStatus::NoLinks
                              << "Searx answered, but with no links.";
        QTest::newRow("nothing arrived")
            << "" << false << AnswerStatus::NoAnswer << "Searx sent nothing back.";
        QTest::newRow("error page") << "<html><body>503</body></html>" << false << AnswerStatus::ErrorPage
                                    << "Searx answered with a web page, not JSON.";
        // The page is empty here too, as in "nothing arrived". Only the failing fetch makes the
        // difference between the two statuses.
        QTest::newRow("fetch failed")
            << "" << true << AnswerStatus::FetchFailed << AcmeAddress + " could not be fetched.";
    }
    void triesThroughAPageSource()
    {
        QFETCH(QString, page);
        QFETCH(bool, fails);
        QFETCH(AnswerStatus, status);
        QFETCH(QString, summary);

        test::MemoryWeb web;
        web.setPage(AcmeAddress, page);
        if (fails) {
            web.failOn(AcmeAddress);
        }
        const SourceAnswer answer = trySource(Searx, QStringLiteral("acme tools"), fetchThrough(web));
        // Holds for the failing rows as well: one request to the filled-in address, with no second
        // attempt.
        QCOMPARE(web.fetched(), QStringList{AcmeAddress});
        QCOMPARE(answer.status, status);
        QCOMPARE(trySummary(answer), summary);
    }

    void refusesABadTemplateWithoutFetching()
    {
        test::MemoryWeb web;
        SearchSource source = Searx;
        // The word stands where the placeholder should be, so there is nowhere to put the query.
        // The source must be refused before a request is made, and the summary must name the
        // missing placeholder.
        source.addressTemplate = QStringLiteral("http://searx.test/search?q=acme");
        const SourceAnswer answer = trySource(source, QStringLiteral("acme"), fetchThrough(web));
        QCOMPARE(answer.status, AnswerStatus::BadSource);
        QVERIFY2(trySummary(answer).contains(QueryPlaceholder), qPrintable(trySummary(answer)));
        QVERIFY(web.fetched().isEmpty());
    }

    // A fetch that tells the status (the modern fetch) has it read.
    void passesTheStatusOn()
    {
        const SourceFetch fetch = [](const QString&) {
            // The body alone would count as one link. The status 502 has to outweigh it.
            return SourceReply{QString::fromUtf8("{\"results\":[{\"url\":\"http://a.test/\"}]}"), 502, {}};
        };
        const SourceAnswer answer = trySource(Searx, QStringLiteral("acme"), fetch);
        QCOMPARE(answer.status, AnswerStatus::FailedStatus);
        QCOMPARE(trySummary(answer), QStringLiteral("Searx answered with status 502."));
    }
};

QTEST_GUILESS_MAIN(TrySourceTest)
#include "TrySourceTest.moc"
