// The three harvesters on arbitrary page text, served from an in-memory web.
// The first line of the input holds up to three tab-separated texts, the
// engine tag, the site's address and the newsgroup filter (each has a
// default when missing); the rest is the page every harvester fetches. What
// each keeps must be what its rules keep, without duplicates where the rules
// say so.

#include "harvest/Harvesters.h"

#include "FuzzInput.h"
#include "core/EngineHosts.h"
#include "core/TextSearch.h"
#include "harvest/HrefLinks.h"
#include "support/memoryweb/MemoryContext.h"

#include <QSet>

using namespace qv;

namespace {

const QString EngineAddress = QStringLiteral("http://engine.test/search?q=acme");
const QString NewsAddress = QStringLiteral("http://news.test/search?q=acme");
const QString ExcludedSite = QStringLiteral("excluded.test");

struct Parameters
{
    QString engineTag = QStringLiteral("engine");
    QString siteAddress = QStringLiteral("http://site.test");
    QString newsFilter = QStringLiteral("acme");
};

Parameters parametersOf(const QString& head)
{
    Parameters parameters;
    const QStringList parts = head.split(u'\t');
    if (parts.size() > 0 && !head.isEmpty()) {
        parameters.engineTag = parts.at(0);
    }
    if (parts.size() > 1) {
        parameters.siteAddress = parts.at(1);
    }
    if (parts.size() > 2) {
        parameters.newsFilter = parts.at(2);
    }
    return parameters;
}

bool hasDuplicates(const QStringList& entries)
{
    return QSet<QString>(entries.begin(), entries.end()).size() != entries.size();
}

void checkEngineHarvest(const QString& page, const Parameters& parameters)
{
    test::MemoryContext memory;
    memory.web.setPage(EngineAddress, page);
    memory.form.excluded.append(ExcludedSite);
    memory.form.excluded.append(QString()); // an empty entry excludes nothing
    FUZZ_CHECK(HarvestEngineLinks(memory.context, EngineAddress, parameters.engineTag).isEmpty());

    const QStringList& results = memory.form.results.entries();
    FUZZ_CHECK(!hasDuplicates(results));
    for (const QString& link : results) {
        FUZZ_CHECK(IsHttpOrFileLink(link));
        FUZZ_CHECK(!containsText(link, parameters.engineTag));
        FUZZ_CHECK(!containsText(link, ExcludedSite));
    }
}

void checkSpider(const QString& page, const Parameters& parameters)
{
    test::MemoryContext memory;
    memory.web.setPage(parameters.siteAddress, page);
    ListModel target(QStringLiteral("level1"));
    FUZZ_CHECK(SpiderSite(memory.context, parameters.siteAddress, target).isEmpty());

    const QString relativeStart = parameters.siteAddress + u'/';
    for (const QString& link : target.entries()) {
        const bool intoSite = IsHttpOrFileLink(link) && containsText(link, parameters.siteAddress);
        FUZZ_CHECK(intoSite || link.startsWith(relativeStart));
    }
}

void checkNewsHarvest(const QString& page, const Parameters& parameters)
{
    test::MemoryContext memory;
    memory.web.setPage(NewsAddress, page);
    FUZZ_CHECK(HarvestNewsLinks(memory.context, NewsAddress, parameters.newsFilter).isEmpty());

    const QString articlePath = memory.hosts.host(QStringLiteral("dejanews")) + QStringLiteral("/getdoc.xp?");
    const QStringList& results = memory.form.results.entries();
    FUZZ_CHECK(!hasDuplicates(results));
    for (const QString& link : results) {
        FUZZ_CHECK(IsHttpOrFileLink(link));
        FUZZ_CHECK(containsText(link, articlePath));
        FUZZ_CHECK(!containsText(link, parameters.newsFilter));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::HeadAndRest input = fuzz::splitAtFirstLine(fuzz::pageOf(data, size));
    const Parameters parameters = parametersOf(input.head);
    checkEngineHarvest(input.rest, parameters);
    checkSpider(input.rest, parameters);
    checkNewsHarvest(input.rest, parameters);
    return 0;
}
