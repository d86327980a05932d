/*
 * Turns the raw bytes of a page into text. decodedPageText tries a byte order mark, then the
 * charset of the header, then that of a meta tag, and last a guess from the bytes themselves. Both
 * charset lookups share charsetAfterKeyword, which returns lower-case names, and decodedAs depends
 * on that because it compares them exactly. The functions keep no state between calls.
 */
#include "web/PageDecoding.h"

#include <QStringDecoder>
#include <array>

namespace qv {

namespace {

// How far into a page a meta tag is looked for.
constexpr qsizetype metaSearchBytes = 4096;

// windows-1252 at 0x80 to 0x9F; the five bytes it leaves undefined stay the
// C1 control of the same value, as Latin-1 has them.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Whatever fails this test ends a charset name, such as a closing quote, a semicolon or a byte
// beyond ASCII.
bool isCharsetNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The value after the first "charset" in the text: blanks, "=", blanks, an
// optional quote, then the name.
QByteArray charsetAfterKeyword(QByteArrayView text)
{
    // Lower case makes the search ignore case and fixes the form of the result: " Charset =
    // \"UTF-8\"" gives "utf-8", the name ending at the second quote.
    const QByteArray lower = text.toByteArray().toLower();
    qsizetype at = lower.indexOf("charset");
    while (at >= 0) {
        qsizetype i = at + 7;
        while (i < lower.size() && isBlank(lower[i])) {
            ++i;
        }
        if (i < lower.size() && lower[i] == '=') {
            ++i;
            while (i < lower.size() && (isBlank(lower[i]) || lower[i] == '"' || lower[i] == '\'')) {
                ++i;
            }
            const qsizetype start = i;
            while (i < lower.size() && isCharsetNameByte(lower[i])) {
                ++i;
            }
            if (i > start) {
                return lower.mid(start, i - start);
            }
        }
        // This "charset" had no "=" or no name after it, so the search goes on behind its seven
        // letters.
        at = lower.indexOf("charset", at + 7);
    }
    return {};
}

// UTF-8 when the bytes are valid UTF-8, else windows-1252.
QString undeclaredText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One invalid sequence moves the whole text to windows-1252, so a page is not read in two
    // encodings. A lone 0xE9 before a blank is invalid UTF-8 and comes out as U+00E9.
    return utf8.hasError() ? windows1252Text(bytes) : text;
}

QString decodedAs(const QByteArray& charset, QByteArrayView bytes, bool& known)
{
    known = true;
    if (charset == "utf-8" || charset == "utf8") {
        // A declared UTF-8 is kept even when bytes are invalid: those become replacement
        // characters, with no fallback to windows-1252.
        return QString::fromUtf8(bytes);
    }
    if (charset == "windows-1252" || charset == "iso-8859-1" || charset == "latin1" ||
        charset == "us-ascii" || charset == "ascii" || charset == "cp1252") {
        return windows1252Text(bytes);
    }
    QStringDecoder decoder(charset.constData());
    // An unknown name is reported through the flag, because an empty text is also the valid result
    // of an empty body.
    if (!decoder.isValid()) {
        known = false;
        return {};
    }
    return decoder.decode(bytes);
}

} // namespace

QByteArray charsetOfContentType(QByteArrayView contentType)
{
    // The search starts behind the first semicolon, so a plain "text/html" names no charset.
    const qsizetype semicolon = contentType.indexOf(';');
    if (semicolon < 0) {
        return {};
    }
    return charsetAfterKeyword(contentType.sliced(semicolon + 1));
}

QByteArray charsetOfMetaTag(QByteArrayView page)
{
    const QByteArray head = page.first(qMin(page.size(), metaSearchBytes)).toByteArray().toLower();
    qsizetype at = head.indexOf("<meta");
    while (at >= 0) {
        const qsizetype end = head.indexOf('>', at);
        // A tag without ">" in the searched bytes is read up to their end. The view points into
        // head, which must outlive it.
        const QByteArrayView tag = QByteArrayView(head).sliced(at, (end < 0 ? head.size() : end) - at);
        const QByteArray charset = charsetAfterKeyword(tag);
        if (!charset.isEmpty()) {
            return charset;
        }
        at = head.indexOf("<meta", at + 5);
    }
    return {};
}

QString windows1252Text(QByteArrayView bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the size is known beforehand and the loop
    // fills every uninitialized place.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // 0x80 takes table entry 0, U+20AC, while 0xE9 lies outside the table and keeps its value
        // as U+00E9.
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? windows1252High[byte - 0x80] : char16_t(byte);
    }
    return text;
}

QString decodedPageText(const QByteArray& body, QByteArrayView contentType)
{
    if (body.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(QByteArrayView(body).sliced(3));
    }
    // The header outranks the meta tag; an empty or unknown name passes the choice on to the next
    // source.
    for (const QByteArray& charset : {charsetOfContentType(contentType), charsetOfMetaTag(body)}) {
        if (charset.isEmpty()) {
            continue;
        }
        bool known = false;
        QString text = decodedAs(charset, body, known);
        if (known) {
            return text;
        }
    }
    return undeclaredText(body);
}

} // namespace qv
