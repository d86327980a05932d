/*
 * Holds positionOfToken and containsToken to the results of the plain case-blind searches
 * positionOf and containsText. A table fixes the expected position for chosen edge cases, and a
 * loop over random texts then compares the two pairs with each other. Positions count from 1, and
 * 0 means not found.
 */
#include "harvest/TokenSearch.h"

#include "core/TextSearch.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qv;

class TokenSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatPositionOfFinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("position");

        QTest::newRow("at the start") << "href=\"a\""
                                      << "href" << 1 << 1;
        QTest::newRow("other letters") << "<A HrEf="
                                       << "href" << 1 << 4;
        // The start at 2 lies inside the first "href", so the search passes over it and finds the
        // one at 5.
        QTest::newRow("from inside an earlier one") << "hrefhref"
                                                    << "href" << 2 << 5;
        QTest::newRow("at the last place") << "xxhref"
                                           << "href" << 1 << 3;
        // A token cut short by the end of the text is no match, and the search must not read past
        // that end.
        QTest::newRow("cut off at the end") << "xxhre"
                                            << "href" << 1 << 0;
        // A start below 1 counts as the start of the text.
        QTest::newRow("from before the start") << "href"
                                               << "href" << -3 << 1;
        QTest::newRow("from at the end") << "href"
                                         << "href" << 5 << 0;
        QTest::newRow("from past the end") << "href"
                                           << "href" << 9 << 0;
        QTest::newRow("empty text") << ""
                                    << "href" << 1 << 0;
        // An empty token is found at the start position itself.
        QTest::newRow("empty token") << "abc"
                                     << "" << 2 << 2;
        // U+017F lies outside ASCII yet folds to "s", so comparing only the two ASCII forms of a
        // letter would miss it; the Kelvin sign does the same for "k".
        QTest::newRow("long s folds to s") << u"x\u017Fk"_qs << "sk" << 1 << 2;
        QTest::newRow("Kelvin sign folds to k") << u"x\u212A"_qs << "K" << 1 << 2;
        QTest::newRow("accented capital") << u"caf\u00C9"_qs << u"\u00E9"_qs << 1 << 4;
        // QString stores this character as two UTF-16 units, so the token's first unit is not a
        // character by itself.
        QTest::newRow("token starting with a surrogate pair")
            << u"a\U0001F600b"_qs << u"\U0001F600"_qs << 1 << 2;
    }

    void findsWhatPositionOfFinds()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        QFETCH(int, from);
        QFETCH(int, position);
        // The reference search has to meet the table as well, so the random test below compares
        // against something already checked.
        QCOMPARE(positionOf(text, token, from), position);
        QCOMPARE(positionOfToken(text, token, from), position);
        if (from == 1) {
            QCOMPARE(containsToken(text, token), containsText(text, token));
        }
    }

    // Random texts over letters that fold alike, quotes and characters
    // outside ASCII, against the plain case-blind search.
    void agreesWithPositionOfOnRandomTexts()
    {
        const QString alphabet = u"hHrReEfFsSkK\"x \u017F\u212A\u00C9\u00E9"_qs;
        const QStringList tokens{"href", "HREF", "sk", "K", u"\u00E9f"_qs, "\"", u"\u017F"_qs};
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // The upper bound is excluded: sizes run from 0 to 39, so empty texts occur too.
            const int size = random.bounded(0, 40);
            for (int i = 0; i < size; ++i) {
                text += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
            }
            const QString& token = tokens.at(random.bounded(static_cast<int>(tokens.size())));
            // Starts run from -1 to size + 2, which covers places before the text and past its
            // end.
            const int from = random.bounded(-1, size + 3);
            QCOMPARE(positionOfToken(text, token, from), positionOf(text, token, from));
            QCOMPARE(containsToken(text, token), containsText(text, token));
        }
    }
};

QTEST_GUILESS_MAIN(TokenSearchTest)
#include "TokenSearchTest.moc"
