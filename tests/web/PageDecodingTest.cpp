/*
 * Checks, table by table, how the bytes of a page become text: the charset named by the content
 * type, the one named by a meta tag, the windows-1252 table, and decodedPageText(), which weighs
 * them all. Its rows set the order of precedence: a byte order mark, then the header, then the
 * meta tag. With no usable name the page is read as UTF-8 if its bytes are valid, else as
 * windows-1252. The tests share no state and may run in any order.
 */
#include "web/PageDecoding.h"

#include <QStringDecoder>
#include <QTest>

using namespace qv;

// Which charset a page is read with, and what its bytes become.
class PageDecodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesByTheRightCharset_data();
    void decodesByTheRightCharset();
    void findsTheDeclaredCharset_data();
    void findsTheDeclaredCharset();
    void readsWindows1252HighRange_data();
    void readsWindows1252HighRange();
};

void PageDecodingTest::decodesByTheRightCharset_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    const QString cafe = QStringLiteral("caf\u00e9");
    QTest::newRow("header latin-1") << QByteArray("caf\xe9") << QByteArray("text/html; charset=ISO-8859-1")
                                    << cafe;
    // The quotes around the value are not part of the name. The two bytes C3 A9 become the one
    // character U+00E9.
    QTest::newRow("header quoted utf-8")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html;charset=\"utf-8\"") << cafe;
    // The tag claims UTF-8, in which a lone E9 is malformed; getting U+00E9 shows that the header
    // was followed.
    QTest::newRow("header wins over meta")
        << QByteArray("<meta charset=utf-8>caf\xe9") << QByteArray("text/html; charset=windows-1252")
        << QStringLiteral("<meta charset=utf-8>") + cafe;
    // Tag and attribute are found whatever their case, and single quotes are accepted. The bytes
    // 93 and 94 are curly quotes in windows-1252 but control characters in Latin-1. The markup
    // itself stays in the text.
    QTest::newRow("meta charset") << QByteArray("<head><META Charset='windows-1252'></head>\x93q\x94")
                                  << QByteArray("text/html")
                                  << QStringLiteral(
                                         "<head><META Charset='windows-1252'></head>\u201cq\u201d");
    // Here the charset is part of the content value, not an attribute of its own.
    QTest::newRow("meta http-equiv")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\xe9")
        << QByteArray()
        << QStringLiteral(
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\u00e9");
    // C1 is a Cyrillic letter in KOI8-R but U+00C1 in windows-1252, so the row fails if the tag is
    // overlooked.
    QTest::newRow("meta koi8-r") << QByteArray("<meta charset=koi8-r>\xc1") << QByteArray()
                                 << QStringLiteral("<meta charset=koi8-r>\u0430");
    QTest::newRow("none, valid utf-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac") << QByteArray("text/html")
                                       << QStringLiteral("caf\u00e9 \u20ac");
    // E9 followed by a space is not valid UTF-8, so the page falls to windows-1252. The byte 80
    // tells it from Latin-1, which would give U+0080 and not the euro sign.
    QTest::newRow("none, not utf-8") << QByteArray("caf\xe9 \x80") << QByteArray()
                                     << QStringLiteral("caf\u00e9 \u20ac");
    // A name that no decoder knows counts as no declaration, and the valid UTF-8 bytes then
    // decide.
    QTest::newRow("unknown charset falls back")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html; charset=nonsense") << cafe;
    // The literal is split because "c", "a" and "f" are hex digits and would be taken into the
    // escape \xbf. The mark overrides the header and does not appear in the text.
    QTest::newRow("byte order mark decides") << QByteArray("\xef\xbb\xbf"
                                                           "caf\xc3\xa9")
                                             << QByteArray("text/html; charset=iso-8859-1") << cafe;
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
}

void PageDecodingTest::decodesByTheRightCharset()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(decodedPageText(body, contentType), text);
}

void PageDecodingTest::findsTheDeclaredCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("fromHeader");
    QTest::addColumn<QByteArray>("fromMeta");

    // The parameter is found in any case and with spaces around the equals sign; its value comes
    // back in lower case, "UTF-8" as "utf-8".
    QTest::newRow("both") << QByteArray("text/html; Charset = UTF-8")
                          << QByteArray("<meta charset=\"latin1\">") << QByteArray("utf-8")
                          << QByteArray("latin1");
    // Here charset is the value of a name attribute and declares nothing.
    QTest::newRow("no parameter") << QByteArray("text/html") << QByteArray("<meta name=charset content=x>")
                                  << QByteArray() << QByteArray();
    // The word counts neither before the first semicolon of the header nor in page text outside a
    // meta tag.
    QTest::newRow("charset word in the type itself")
        << QByteArray("text/charset=x") << QByteArray("<p>charset=utf-8</p>") << QByteArray() << QByteArray();
    // Other parameters before the charset are passed over, and so is a meta tag that has none.
    QTest::newRow("second meta declares")
        << QByteArray("text/html;q=1; charset=koi8-r") << QByteArray("<meta name=x><meta charset=utf-8>")
        << QByteArray("koi8-r") << QByteArray("utf-8");
    // The tag starts at offset 5000, past the stretch that is searched, so it is not found.
    QTest::newRow("meta past the first 4096 bytes")
        << QByteArray() << QByteArray(5000, ' ') + "<meta charset=utf-8>" << QByteArray() << QByteArray();
}

void PageDecodingTest::findsTheDeclaredCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, fromHeader);
    QFETCH(QByteArray, fromMeta);
    QCOMPARE(charsetOfContentType(contentType), fromHeader);
    QCOMPARE(charsetOfMetaTag(page), fromMeta);
}

void PageDecodingTest::readsWindows1252HighRange_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");

    QTest::newRow("euro") << 0x80 << 0x20AC;
    // Windows-1252 gives this byte no character; it is carried through as the code point of the
    // same number.
    QTest::newRow("undefined 0x81 stays") << 0x81 << 0x0081;
    QTest::newRow("single low quote") << 0x82 << 0x201A;
    QTest::newRow("ellipsis") << 0x85 << 0x2026;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("em dash") << 0x97 << 0x2014;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    // From A0 upwards the charset equals Latin-1, so only 80 to 9F need a table.
    QTest::newRow("no-break space is Latin-1") << 0xA0 << 0x00A0;
    QTest::newRow("ASCII") << 0x41 << 0x0041;
}

void PageDecodingTest::readsWindows1252HighRange()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    const QByteArray bytes(1, static_cast<char>(byte));
    QCOMPARE(windows1252Text(bytes), QString(QChar(character)));
    // Qt's own decoder, where it has one, agrees on every defined byte.
    QStringDecoder system("windows-1252");
    // Rows where the character equals the byte are left out: 0x81, which is undefined and which
    // decoders may treat differently, and also 0xA0 and 0x41. For 0x80, expected as 0x20AC, the
    // two decoders are compared.
    if (system.isValid() && character != byte) {
        QCOMPARE(system.decode(bytes), QString(QChar(character)));
    }
}

// Makes no application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(PageDecodingTest)
#include "PageDecodingTest.moc"
