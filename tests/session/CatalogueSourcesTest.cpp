/*
 * Ties the search sources made from the engine catalogue to the engine table they come from. One
 * test walks both in step and compares the address each would ask for, one checks how the defaults
 * are put together, and one holds two templates against literal text.
 */
#include "session/CatalogueSources.h"

#include "core/EngineHosts.h"
#include "session/EngineCatalogue.h"
#include "sources/ReadySources.h"

#include <QTest>
#include <algorithm>

using namespace qv;

class CatalogueSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every engine, in the order of asking, as a results page that is off
    // and, expanded, asks what the engine's first request asks.
    void everyEngineAsAResultsPageTurnedOff()
    {
        const SearchSources sources = catalogueSources();
        // Checked first, since the loop uses the engine number as an index into both lists.
        QCOMPARE(sources.size(), qsizetype(EngineCount));
        for (int engine = 0; engine < EngineCount; ++engine) {
            const EngineRow& row = engineTable().at(engine);
            const SearchSource& source = sources.at(engine);
            QCOMPARE(source.name, row.name);
            QCOMPARE(source.kind, SourceKind::ResultsPage);
            QVERIFY(!source.enabled);
            QVERIFY2(sourceProblem(source).isEmpty(), qPrintable(sourceProblem(source)));
            // The template gets the plain words and EngineAddress the encoded ones, so the two
            // agree only if expanding turns the space into %20.
            QCOMPARE(expandTemplate(source.addressTemplate, QStringLiteral("acme widgets")),
                     EngineAddress(row, EngineHosts::defaultHost(row.tag), QStringLiteral("acme%20widgets")));
        }
    }

    // A settings file without rows offers the ready rows first, all off.
    void theDefaultsAreTheReadyRowsThenTheCatalogueAllOff()
    {
        const SearchSources defaults = defaultSearchSources();
        // The order counts: comparing the joined list fails if the catalogue's rows come before
        // the ready ones.
        QCOMPARE(defaults, readySources() + catalogueSources());
        QVERIFY(
            std::none_of(defaults.begin(), defaults.end(), [](const SearchSource& s) { return s.enabled; }));
    }

    // The loop above compares two computed addresses, which could change together unnoticed. These
    // literals would not. In AltaVista's the query is followed by a further parameter, so {query}
    // need not come last.
    void addressesWrittenOut()
    {
        const SearchSources sources = catalogueSources();
        QCOMPARE(sources.at(Yahoo).addressTemplate,
                 QStringLiteral("http://search.yahoo.com/bin/search?p={query}&n=100"));
        QCOMPARE(
            sources.at(AltaVista).addressTemplate,
            QStringLiteral("http://www.altavista.com/cgi-bin/query?pg=q&wfmt=c&text=yes&q={query}&stq=1"));
    }
};

QTEST_GUILESS_MAIN(CatalogueSourcesTest)
#include "CatalogueSourcesTest.moc"
