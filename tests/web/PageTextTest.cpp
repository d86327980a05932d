#include "web/PageText.h"

#include <QTest>

using qv::pageTextOf;

class PageTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesOnce_data();
    void decodesOnce();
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
    QTest::newRow("UTF-8 cut off at the end") << QByteArray("ab\xc3") << QStringLiteral(u"abÃ");
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << QStringLiteral(u"À¯");
    QTest::newRow("NUL bytes carried") << QByteArray("a\0b\0", 4) << QString::fromLatin1("a\0b\0", 4);
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral(u"\ufeffx");
}

void PageTextTest::decodesOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(pageTextOf(bytes), text);
}

QTEST_GUILESS_MAIN(PageTextTest)
#include "PageTextTest.moc"
