// The report rows built from outside input, on arbitrary text: the first line
// is the address or keyword, the rest the page's text. Whatever they hold, a
// row must carry exactly the markup of its template, and a link target must
// end only where the template ends it.

#include "FuzzInput.h"
#include "markup/Markup.h"
#include "report/ReportRows.h"

using namespace qv;

namespace {

qsizetype anglesIn(const QString& text)
{
    return text.count(u'<') + text.count(u'>');
}

void checkKeywordRow(const QString& keyword)
{
    const QString row = keywordHeadingRow(keyword);
    FUZZ_CHECK(anglesIn(row) == anglesIn(keywordHeadingRow(QStringLiteral("k"))));
    FUZZ_CHECK(row.contains(EscapeAngles(keyword)));
}

void checkLinkTarget(const QString& address)
{
    const QString target = linkTarget(address);
    FUZZ_CHECK(anglesIn(target) == 0);
    for (const QChar c : target) {
        FUZZ_CHECK(!c.isSpace());
    }
    // Only white space is encoded: every other character is carried as the
    // address's own, its angle brackets escaped.
    if (!address.contains(u'%')) {
        FUZZ_CHECK(QByteArray::fromPercentEncoding(target.toUtf8()) == EscapeAngles(address).toUtf8());
    }
}

void checkEntryRow(const QString& address, const QString& pageText)
{
    const QString text = EscapeAngles(StripTags(pageText));
    const QString before = spacerLine();
    QString block = before;
    appendEntryRowTo(block, address, text);
    FUZZ_CHECK(block.startsWith(before));
    QString templateRow;
    appendEntryRowTo(templateRow, QStringLiteral("a"), QStringLiteral("t"));
    FUZZ_CHECK(anglesIn(block) - anglesIn(before) == anglesIn(templateRow));

    // The link target runs from "href=" to the first ">" after it.
    const QString opening = QStringLiteral("<a href=");
    const qsizetype start = block.indexOf(opening) + opening.size();
    const qsizetype end = block.indexOf(u'>', start);
    FUZZ_CHECK(start >= opening.size() && end >= start);
    FUZZ_CHECK(block.mid(start, end - start) == linkTarget(address));
    FUZZ_CHECK(block.contains(text));
}

// The sources' names come from the settings: each line of the input one.
void checkListedByRow(const QString& names)
{
    QString block;
    appendListedByRowTo(block, names.split(u'\n'));
    QString templateRow;
    appendListedByRowTo(templateRow, {QStringLiteral("s")});
    FUZZ_CHECK(anglesIn(block) == anglesIn(templateRow));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& input : {fuzz::pageOf(data, size), fuzz::unitsOf(data, size)}) {
        const fuzz::HeadAndRest parts = fuzz::splitAtFirstLine(input);
        checkKeywordRow(parts.head);
        checkLinkTarget(parts.head);
        checkEntryRow(parts.head, parts.rest);
        checkListedByRow(input);
    }
    return 0;
}
