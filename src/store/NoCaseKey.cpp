/*
 * Builds keys that can be compared exactly in place of a case-blind comparison by the database.
 * noCaseKey folds either A-Z alone or by Unicode, to suit the collation in use; isRegularText
 * tells for which texts the key can be relied on.
 */
#include "store/NoCaseKey.h"

namespace qv {

namespace {

QString asciiFolded(const QString& text)
{
    QString folded = text;
    // The non-const data() detaches the copy, so writing through the pointer leaves the caller's
    // text unchanged.
    char16_t* units = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0, size = folded.size(); i < size; ++i) {
        if (units[i] >= u'A' && units[i] <= u'Z') {
            units[i] = static_cast<char16_t>(units[i] - u'A' + u'a');
        }
    }
    return folded;
}

bool isAscii(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        if (units[i] >= 0x80) {
            return false;
        }
    }
    return true;
}

void appendCodePoint(QString& text, char32_t codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        text.append(QChar(QChar::highSurrogate(codePoint)));
        text.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
        text.append(QChar(static_cast<char16_t>(codePoint)));
    }
}

// Folds unit by unit as a case-blind QString comparison does: a low
// surrogate after a high one stands for the whole code point. ASCII folds to
// the same as the collation's ASCII prefix loop, so one pass serves both.
QString unicodeFolded(const QString& text)
{
    if (isAscii(text)) {
        return asciiFolded(text);
    }
    QString folded;
    folded.reserve(text.size());
    char16_t last = 0;
    for (const QChar c : text) {
        char32_t codePoint = c.unicode();
        // The high surrogate was already appended by itself on the step before, so a pair gives
        // three units: U+10400, held as D801 DC00, becomes D801 D801 DC28. The key is therefore
        // fit for comparing, not for showing.
        if (c.isLowSurrogate() && QChar::isHighSurrogate(last)) {
            codePoint = QChar::surrogateToUcs4(last, c.unicode());
        }
        last = c.unicode();
        appendCodePoint(folded, QChar::toCaseFolded(codePoint));
    }
    return folded;
}

} // namespace

QString noCaseKey(const QString& text, CaseFolding folding)
{
    return folding == CaseFolding::Unicode ? unicodeFolded(text) : asciiFolded(text);
}

bool isRegularText(const QString& text)
{
    // An empty text is regular but a null one is not, since it stands for SQL NULL, which equals
    // nothing, not even itself.
    if (text.isNull()) {
        return false;
    }
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (c >= 0x20 && c < 0x80) {
            continue;
        }
        // U+FFFD is what a failed conversion leaves behind, so a text that holds it may differ
        // from the stored bytes.
        if (c == 0 || c == QChar::ReplacementCharacter) {
            return false;
        }
        // A proper pair is stepped over as one character; a surrogate without its partner has no
        // valid UTF-8 form.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return false;
        }
    }
    return true;
}

} // namespace qv
