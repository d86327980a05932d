/*
 * Finds a token in a text by folding single UTF-16 units and comparing the whole token only where
 * its first unit fits.
 */
#include "harvest/TokenSearch.h"

#include "core/TextSearch.h"

namespace qv {

namespace {

char16_t foldedUnit(char16_t unit)
{
    if (unit < 0x80) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
    }
    return static_cast<char16_t>(QChar::toCaseFolded(unit));
}

} // namespace

qsizetype positionOfToken(const QString& text, const QString& token, qsizetype from)
{
    // One unit of a surrogate pair cannot be folded alone, and front() needs a token that is not
    // empty.
    if (token.isEmpty() || token.front().isSurrogate()) {
        return positionOf(text, token, from);
    }
    const char16_t first = foldedUnit(token.front().unicode());
    const QStringView view(text);
    const char16_t* units = view.utf16();
    // Negative when the token is longer than the text, so the loop never runs and the answer is 0.
    const qsizetype lastStart = text.size() - token.size();
    for (qsizetype index = from < 1 ? 0 : from - 1; index <= lastStart; ++index) {
        if (foldedUnit(units[index]) == first &&
            view.mid(index, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
            return index + 1;
        }
    }
    return 0;
}

} // namespace qv
