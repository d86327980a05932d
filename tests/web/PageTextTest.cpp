/*
 * Checks the two functions that turn raw page bytes into text. pageTextOf() reads a page as UTF-8
 * if all of it is valid and as Latin-1 otherwise; dropCutUtf8Sequence() takes an unfinished
 * sequence off the end, in place. They belong together for a page that was cut short, as one
 * broken sequence at the end would turn every other accented letter into Latin-1 pairs.
 */
#include "web/PageText.h"

#include <QTest>

using qv::dropCutUtf8Sequence;
using qv::pageTextOf;

class PageTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesOnce_data();
    void decodesOnce();
    void cutSequenceIsDropped_data();
    void cutSequenceIsDropped();
};

void PageTextTest::decodesOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("<a href=\"x\">") << QStringLiteral("<a href=\"x\">");
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac") << QStringLiteral(u"Grüße €");
    QTest::newRow("Latin-1") << QByteArray("Gr\xfc\xdf\x65") << QStringLiteral(u"Grüße");
    // One stray byte makes the whole page Latin-1: every byte one character.
    QTest::newRow("UTF-8 with a stray byte") << QByteArray("\xc3\xbc \xfc") << QStringLiteral(u"Ã¼ ü");
    // C3 opens a two-byte sequence that never gets its second byte, so the page counts as Latin-1.
    QTest::newRow("UTF-8 cut off at the end") << QByteArray("ab\xc3") << QStringLiteral(u"abÃ");
    // These bytes would spell "/" in two bytes where one is enough. UTF-8 forbids that, so they
    // are read as Latin-1.
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << QStringLiteral(u"À¯");
    // The length is given because a bare literal would end at the first NUL.
    QTest::newRow("NUL bytes carried") << QByteArray("a\0b\0", 4) << QString::fromLatin1("a\0b\0", 4);
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral(u"\ufeffx");
}

void PageTextTest::decodesOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(pageTextOf(bytes), text);
}

void PageTextTest::cutSequenceIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("whole ASCII") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("whole two-byte end") << QByteArray("a\xc3\xbc") << QByteArray("a\xc3\xbc");
    // F0 announces four bytes and all four are there, so nothing may be cut.
    QTest::newRow("whole four-byte end")
        << QByteArray("a\xf0\x9f\x98\x80") << QByteArray("a\xf0\x9f\x98\x80");
    QTest::newRow("lead byte alone") << QByteArray("a\xc3") << QByteArray("a");
    // One byte of the four is missing, so the three that did arrive go together.
    QTest::newRow("three of four") << QByteArray("a\xf0\x9f\x98") << QByteArray("a");
    QTest::newRow("two of three") << QByteArray("a\xe2\x82") << QByteArray("a");
    // Not UTF-8 at all: at most the stray tail goes, the page stays Latin-1.
    QTest::newRow("Latin-1 end") << QByteArray("Gr\xfc") << QByteArray("Gr");
    // No lead byte announces these, so there is no sequence to call unfinished and all five stay.
    QTest::newRow("continuation bytes only")
        << QByteArray("\x80\x80\x80\x80\x80") << QByteArray("\x80\x80\x80\x80\x80");
}

void PageTextTest::cutSequenceIsDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, kept);
    dropCutUtf8Sequence(bytes);
    QCOMPARE(bytes, kept);
}

QTEST_GUILESS_MAIN(PageTextTest)
#include "PageTextTest.moc"
