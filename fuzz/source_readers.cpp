// The readers of a source's answer on arbitrary answer text. Whatever
// they are given, each answers with links or with a reason, never both, and
// takes each link once. The JSON and feed readers take http and https
// addresses only, each as it stands in the answer when the answer holds no
// JSON escapes (JSON) or no entity or percent escapes (feed; an unwrapped
// alert link is part of the link it came in); the results page keeps what
// the engine harvest keeps.

#include "FuzzInput.h"
#include "core/TextSearch.h"
#include "harvest/HrefLinks.h"
#include "sources/SearchSource.h"
#include "sources/SourceAnswer.h"

#include <QSet>
#include <utility>

using namespace qv;

namespace {

const QString SourceName = QStringLiteral("finder");

SearchSource sourceOf(SourceKind kind)
{
    return SearchSource{SourceName, kind, QStringLiteral("https://finder.test/?q={query}"), true};
}

void checkShape(const SourceAnswer& answer)
{
    FUZZ_CHECK(answer.hasLinks() == !answer.links.isEmpty());
    FUZZ_CHECK(answer.hasLinks() == answer.message.isEmpty());
    FUZZ_CHECK(QSet<QString>(answer.links.begin(), answer.links.end()).size() == answer.links.size());
}

void checkWebAddresses(const SourceAnswer& answer, const QString& textHoldingThem, bool literal)
{
    for (const QString& link : answer.links) {
        FUZZ_CHECK(link.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                   link.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive));
        for (const QChar c : link) {
            FUZZ_CHECK(!c.isSpace() && c.category() != QChar::Other_Control);
        }
        FUZZ_CHECK(!literal || textHoldingThem.contains(link));
    }
}

void checkJson(const QString& body)
{
    const SourceAnswer answer = readSearxngJson(body, sourceOf(SourceKind::SearxngJson), 200);
    checkShape(answer);
    checkWebAddresses(answer, body, !body.contains(u'\\'));
}

// The general JSON reader at paths through objects and lists; a JSON
// escape may stand in an address.
void checkJsonAtPaths(const QString& body)
{
    for (const auto& [list, address] :
         {std::pair{"hits", "url"}, std::pair{"data.children", "data.url"}, std::pair{"", "links.0.href"}}) {
        SearchSource source = sourceOf(SourceKind::Json);
        source.listPath = QString::fromLatin1(list);
        source.addressPath = QString::fromLatin1(address);
        const SourceAnswer answer = readJson(body, source, 200);
        checkShape(answer);
        checkWebAddresses(answer, body, !body.contains(u'\\'));
    }
}

void checkFeed(const QString& body)
{
    const SourceAnswer answer = readFeed(body, sourceOf(SourceKind::Feed), 200);
    checkShape(answer);
    // A link's text may be cut into CDATA sections and plain text; a CDATA
    // section may also hold the text "<![CDATA[" itself, so the delimiters
    // cannot be told from the text when one does.
    QString withoutCdata = body;
    withoutCdata.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
    const bool literal = !body.contains(u'&') && !body.contains(u'%') &&
                         body.count(QStringLiteral("<![CDATA[")) <= body.count(QStringLiteral("]]>")) &&
                         !body.contains(QStringLiteral("<![CDATA[<![CDATA["));
    checkWebAddresses(answer, withoutCdata, literal);
}

void checkResultsPage(const QString& body)
{
    const SourceAnswer answer = readResultsPage(body, sourceOf(SourceKind::ResultsPage), 200);
    checkShape(answer);
    for (const QString& link : answer.links) {
        // A results page of today links https too.
        FUZZ_CHECK(IsWebOrFileLink(link));
        FUZZ_CHECK(!containsText(link, SourceName));
    }
    // A redirect link of the engine is never a candidate: only what it wraps.
    SearchSource redirecting = sourceOf(SourceKind::ResultsPage);
    redirecting.linkParameter = QStringLiteral("uddg");
    const SourceAnswer unwrapped = readResultsPage(body, redirecting, 200);
    checkShape(unwrapped);
    for (const QString& link : unwrapped.links) {
        FUZZ_CHECK(IsWebOrFileLink(link));
        FUZZ_CHECK(!containsText(link, SourceName));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = fuzz::pageOf(data, size);
    checkJson(body);
    checkJsonAtPaths(body);
    checkFeed(body);
    checkResultsPage(body);
    return 0;
}
