// The link scan on arbitrary page text: the first line of the input is the
// token, the rest the page. The token search must agree with the plain
// case-blind search it stands in for, every scan must move forward and end,
// and every value taken must be the quoted text of the page.

#include "FuzzInput.h"
#include "core/TextSearch.h"
#include "harvest/HrefLinks.h"
#include "harvest/LinkScan.h"
#include "harvest/TokenSearch.h"

using namespace qv;

namespace {

// The value as the page holds it, before the trailing-slash rule.
bool isQuotedValueOf(const QString& page, qsizetype scanPosition, qsizetype valueEnd, const QString& value)
{
    const QString quoted = middle(page, scanPosition, valueEnd - scanPosition + 1);
    if (page.at(scanPosition - 2) != u'"' || page.at(valueEnd) != u'"' || quoted.contains(u'"')) {
        return false;
    }
    return value == quoted || value == quoted + u'/';
}

void checkTokenSearch(const QString& page, const QString& token)
{
    for (const qsizetype from : {qsizetype(0), qsizetype(1), qsizetype(2), page.size() / 2, page.size(),
                                 page.size() + 1, page.size() + 2}) {
        FUZZ_CHECK(positionOfToken(page, token, from) == positionOf(page, token, from));
    }
}

void checkQuotedLinks(const QString& page, const QString& token)
{
    qsizetype scanPosition = 1;
    qsizetype valueEnd = 0;
    QString value;
    while (true) {
        const qsizetype before = scanPosition;
        if (!NextQuotedLink(token, page, scanPosition, valueEnd, value)) {
            break;
        }
        FUZZ_CHECK(scanPosition > before);
        FUZZ_CHECK(scanPosition >= 2 && valueEnd >= scanPosition - 1 && valueEnd < page.size());
        FUZZ_CHECK(isQuotedValueOf(page, scanPosition, valueEnd, value));
        const qsizetype tokenPosition = positionOf(page, token, before);
        FUZZ_CHECK(tokenPosition > 0 && tokenPosition < scanPosition);
    }
}

void checkHrefLinks(const QString& page)
{
    qsizetype taken = 0;
    qsizetype characters = 0;
    ForEachHrefLink(page, [&](const QString& link) {
        FUZZ_CHECK(!link.isEmpty());
        // Values never overlap: each follows a quote of its own (the one that
        // closes a value may open the next) and the last is closed, so
        // together they fit in the page. A "/" at the end may have been added
        // by the trailing-slash rule.
        ++taken;
        characters += link.size() - (link.endsWith(u'/') ? 1 : 0);
        FUZZ_CHECK(characters + taken + 1 <= page.size());
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A page's text as the fetcher reads it, and any text at all (a keyword
    // from the settings file may hold what no page decodes to).
    for (const QString& text : {fuzz::pageOf(data, size), fuzz::unitsOf(data, size)}) {
        const fuzz::HeadAndRest input = fuzz::splitAtFirstLine(text);
        checkTokenSearch(input.rest, input.head);
        checkTokenSearch(input.rest, QStringLiteral("href"));
        checkQuotedLinks(input.rest, input.head);
        checkQuotedLinks(input.rest, QStringLiteral("href"));
        checkHrefLinks(input.rest);
    }
    return 0;
}
