/*
 * Checks the text and number helpers against tables of expected results. Positions count from 1
 * and 0 means not found, both for the search that ignores case and for the exact one. Number
 * reading comes in three forms that must agree: readNumber() answers with an empty optional where
 * toNumber() and toWholeNumber() throw StepFailure.
 */
#include "core/StepFailure.h"
#include "core/TextSearch.h"

#include <QTest>

using namespace qv;

class TextSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("blind");
        QTest::addColumn<int>("exact");
        QTest::newRow("at the start") << "Acme widgets" << "acme" << 1 << 1 << 0;
        QTest::newRow("later") << "x HREF=\"a\"" << "href" << 1 << 3 << 0;
        // The search starts at the second character, so the match at 1 is passed over and the one
        // at 4 is reported, counted from the start of the text.
        QTest::newRow("from past the match") << "abcabc" << "abc" << 2 << 4 << 4;
        QTest::newRow("not there") << "abc" << "d" << 1 << 0 << 0;
        QTest::newRow("empty is found where the search starts") << "abc" << "" << 2 << 2 << 2;
        QTest::newRow("empty in empty") << "" << "" << 1 << 1 << 1;
        QTest::newRow("start past the end") << "abc" << "a" << 9 << 0 << 0;
        // Positions count characters, not bytes: Ä is the 7th character, though in UTF-8 it would
        // begin at byte 9.
        QTest::newRow("non-ASCII letters") << "Grüße ÄRGER" << "ärger" << 1 << 7 << 0;
    }

    void positions()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, from);
        QFETCH(int, blind);
        QFETCH(int, exact);
        QCOMPARE(positionOf(text, what, from), blind);
        QCOMPARE(exactPositionOf(text, what, from), exact);
        // This search runs from the start whatever the row's "from" says: in "start past the end"
        // the text does contain "a", although blind is 0.
        QCOMPARE(containsText(text, what), positionOf(text, what) > 0);
    }

    void middleCountsFromOne()
    {
        QCOMPARE(middle(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
        // A length that reaches past the end is cut there, while a start of 0 gives an empty text.
        QCOMPARE(middle(QStringLiteral("abcdef"), 5, 10), QStringLiteral("ef"));
        QCOMPARE(middle(QStringLiteral("abc"), 0, 2), QString());
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("whole");
        QTest::newRow("whole") << "2" << true << 2.0 << 2;
        QTest::newRow("blanks around") << " 3 " << true << 3.0 << 3;
        // Halves go to the even neighbour: 2.5 becomes 2 here, and 3.5 in the next row becomes 4.
        QTest::newRow("real") << "2.5" << true << 2.5 << 2;
        QTest::newRow("half to even, up") << "3.5" << true << 3.5 << 4;
        QTest::newRow("negative") << "-1" << true << -1.0 << -1;
        QTest::newRow("empty") << "" << false << 0.0 << 0;
        QTest::newRow("word") << "two" << false << 0.0 << 0;
        QTest::newRow("trailing junk") << "2x" << false << 0.0 << 0;
        QTest::newRow("infinite") << "inf" << false << 0.0 << 0;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        QFETCH(int, whole);
        QCOMPARE(readNumber(text).has_value(), isNumber);
        if (!isNumber) {
            try {
                toNumber(text);
                QFAIL("not a number, yet read as one");
            } catch (const StepFailure& failure) {
                QCOMPARE(failure.kind(), FailureKind::TypeMismatch);
            }
            QVERIFY_THROWS_EXCEPTION(StepFailure, toWholeNumber(text));
            // The value columns mean nothing for texts that are not numbers, so the test ends
            // here.
            return;
        }
        QCOMPARE(*readNumber(text), value);
        QCOMPARE(toNumber(text), value);
        QCOMPARE(toWholeNumber(text), whole);
    }

    void roundsHalvesToEven()
    {
        QCOMPARE(roundHalfEven(12.5), 12.0);
        QCOMPARE(roundHalfEven(16.666), 17.0);
        QCOMPARE(roundHalfEven(0.5), 0.0);
        QCOMPARE(roundHalfEven(1.5), 2.0);
        // The text is a valid number, but too large for a 32-bit int, so the conversion has to
        // fail.
        QVERIFY_THROWS_EXCEPTION(StepFailure, toWholeNumber(QStringLiteral("1e12")));
    }
};

QTEST_GUILESS_MAIN(TextSearchTest)
#include "TextSearchTest.moc"
