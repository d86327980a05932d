/*
 * Pins down, by tables of input and expected text, how StripTags removes tags and how EscapeAngles
 * and unescapeAngles turn angle brackets into entities and back. Most rows are small edge cases;
 * others put tags beyond position 32,767, where a signed 16-bit index would overflow. Two tests
 * use about a megabyte of text built by repeated(), and the one for StripTags also sets a time
 * limit.
 */
#include "markup/Markup.h"

#include <QElapsedTimer>
#include <QTest>

using namespace qv;

namespace {

// A page of `length` characters or more made of one repeated piece.
QString repeated(const QString& piece, qsizetype length)
{
    // Rounds up to whole pieces, so the last one is never cut: 14 characters for 1,048,576 give
    // 74,899 pieces and 1,048,586 characters. An empty piece would divide by zero.
    return piece.repeated((length + piece.size() - 1) / piece.size());
}

} // namespace

class MarkupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no tag, > kept") << "a > b >> c"
                                        << "a > b >> c";
        QTest::newRow("text, tag, text joined") << "one<br>two"
                                                << "onetwo";
        QTest::newRow("begins with a tag") << "<p>text"
                                           << "text";
        QTest::newRow("only tags") << "<a><b></b></a>"
                                   << "";
        QTest::newRow("text around tags") << "x<i>y</i>z"
                                          << "xyz";
        // A > counts as the end of a tag only after a <; elsewhere it is text and stays.
        QTest::newRow("> before the first <") << "a>b<i>c"
                                              << "a>bc";
        QTest::newRow("> between tags") << "<i>a>b</i>"
                                        << "a>b";
        // The first > ends the tag however many < came before it. "<b<c>" goes, and "d>e" stays as
        // plain text.
        QTest::newRow("nested < belongs to the tag") << "a<b<c>d>e"
                                                     << "ad>e";
        // Without a closing > everything from the < on is lost, including words that were meant as
        // text.
        QTest::newRow("unclosed < drops the rest") << "keep<a href=x drop"
                                                   << "keep";
        QTest::newRow("unclosed after a tag") << "a<b>c<d"
                                              << "ac";
        QTest::newRow("ends in <") << "text<"
                                   << "text";
        QTest::newRow("only <") << "<"
                                << "";
        // Entities are not decoded, so an escaped "&lt;b&gt;" is not taken for a tag.
        QTest::newRow("entities kept") << "&lt;b&gt; &amp; &nbsp;<b>x</b>"
                                       << "&lt;b&gt; &amp; &nbsp;x";
        QTest::newRow("line breaks kept") << "HTTP/1.0 200 OK\r\n\r\n<html>A\nB</html>"
                                          << "HTTP/1.0 200 OK\r\n\r\nA\nB";
        QTest::newRow("non-ASCII") << "Grüße<br/>日本"
                                   << "Grüße日本";
    }

    void stripTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(StripTags(text), stripped);
    }

    void stripTagsHandlesTagsPastThe16BitLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        const QString head(40000, u'a');
        QTest::newRow("tag beyond 32,767") << head + "<b>bold</b>!" << head + "bold!";
        // The tag is 22 characters long and starts at index 32,760, so it runs to 32,781 and the
        // limit falls inside it.
        const QString before(32760, u'a');
        QTest::newRow("tag across 32,767") << before + "<a href=\"long-target\">x" << before + "x";
        QTest::newRow("unclosed beyond 32,767") << head + "<tail" << head;
    }

    void stripTagsHandlesTagsPastThe16BitLimit()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(StripTags(text), stripped);
    }

    // A megabyte with a tag every few characters: a strip that copies or
    // rescans the text per tag does not finish in time.
    void stripTagsOfAMegabyteIsLinear()
    {
        const qsizetype megabyte = 1 << 20;
        // The piece has 14 characters and strips to the 7 of "word x ". As the page holds whole
        // pieces only, its size divided by 14 is the exact number of repeats expected.
        const QString page = repeated(QStringLiteral("word <b>x</b> "), megabyte);
        QVERIFY(page.size() >= megabyte);
        QElapsedTimer timer;
        timer.start();
        const QString stripped = StripTags(page);
        // Read before the comparison, so that checking the large strings does not count towards
        // the limit.
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(stripped, QStringLiteral("word x ").repeated(page.size() / 14));
        QVERIFY2(elapsed < 3000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    }

    void escapeAngles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain") << "plain text"
                               << "plain text";
        QTest::newRow("whole tag") << "<a href=\"x\">"
                                   << "&lt;a href=\"x\"&gt;";
        QTest::newRow("lone angles") << "a>b<c"
                                     << "a&gt;b&lt;c";
        // The ampersand is not escaped, so text that already holds entities passes through
        // unchanged.
        QTest::newRow("& and quotes unchanged") << "&amp; \"q\" 'q' &"
                                                << "&amp; \"q\" 'q' &";
        QTest::newRow("line breaks and non-ASCII") << "é\r\n<日>"
                                                   << "é\r\n&lt;日&gt;";
        const QString head(40000, u'a');
        QTest::newRow("past 32,767 characters") << head + "<>" << head + "&lt;&gt;";
    }

    void escapeAngles()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeAngles(text), escaped);
        // The way back works for these rows because none holds "&lt;" or "&gt;" in its original
        // text. Such a row would come back with a bare angle and fail here, as EscapeAngles leaves
        // the & alone.
        QCOMPARE(unescapeAngles(escaped), text);
    }

    // Only what EscapeAngles writes is undone; every other "&" stays.
    void unescapeAnglesLeavesOtherEntities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unescaped");
        QTest::newRow("without the semicolon") << "&lt &gt x&lt"
                                               << "&lt &gt x&lt";
        QTest::newRow("upper case") << "&LT;&Gt;"
                                    << "&LT;&Gt;";
        // No "&lt;" stands in this text: the "lt;" follows a semicolon, so nothing is replaced.
        QTest::newRow("escaped ampersand first") << "&amp;lt;"
                                                 << "&amp;lt;";
        // The second & starts the entity; the first one and the last semicolon are left over.
        QTest::newRow("doubled ampersand") << "&&lt;;"
                                           << "&<;";
        QTest::newRow("adjacent") << "&lt;&lt;&gt;&gt;"
                                  << "<<>>";
        QTest::newRow("at the very end") << "a&gt;"
                                         << "a>";
    }

    void unescapeAnglesLeavesOtherEntities()
    {
        QFETCH(QString, text);
        QFETCH(QString, unescaped);
        QCOMPARE(unescapeAngles(text), unescaped);
    }

    void escapeAnglesOfAMegabyte()
    {
        // Three characters a piece give 349,526 pieces, and each "<p>" must grow to the nine
        // characters of "&lt;p&gt;".
        const QString text = repeated(QStringLiteral("<p>"), 1 << 20);
        const QString escaped = EscapeAngles(text);
        QCOMPARE(escaped, QStringLiteral("&lt;p&gt;").repeated(text.size() / 3));
    }
};

QTEST_GUILESS_MAIN(MarkupTest)
#include "MarkupTest.moc"
