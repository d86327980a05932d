// StripTags and EscapeAngles on arbitrary text (as a page decodes and as raw
// UTF-16), each set beside a plain one-character-at-a-time reading of what
// it promises.

#include "markup/Markup.h"

#include "FuzzInput.h"

using namespace qv;

namespace {

// Every "<" up to and including the next ">" dropped; an unclosed tag runs
// to the end of the text.
QString strippedOneByOne(const QString& text)
{
    QString kept;
    bool inTag = false;
    for (const QChar c : text) {
        if (inTag) {
            inTag = c != u'>';
        } else if (c == u'<') {
            inTag = true;
        } else {
            kept.append(c);
        }
    }
    return kept;
}

void checkStripTags(const QString& text)
{
    const QString stripped = StripTags(text);
    FUZZ_CHECK(stripped == strippedOneByOne(text));
    FUZZ_CHECK(!stripped.contains(u'<'));
    FUZZ_CHECK(StripTags(stripped) == stripped);
}

void checkEscapeAngles(const QString& text)
{
    const QString escaped = EscapeAngles(text);
    FUZZ_CHECK(!escaped.contains(u'<') && !escaped.contains(u'>'));
    const qsizetype angles = text.count(u'<') + text.count(u'>');
    FUZZ_CHECK(escaped.size() == text.size() + 3 * angles);
    QString unescaped = escaped;
    // Exact where the text held no "&" of its own.
    if (!text.contains(u'&')) {
        unescaped.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        FUZZ_CHECK(unescaped == text);
    }
    // What verification writes into the report: a page's text without tags.
    FUZZ_CHECK(EscapeAngles(StripTags(text)) == StripTags(text).replace(u'>', QStringLiteral("&gt;")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& text : {fuzz::pageOf(data, size), fuzz::unitsOf(data, size)}) {
        checkStripTags(text);
        checkEscapeAngles(text);
    }
    return 0;
}
