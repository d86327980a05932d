/*
 * Checks how a search source is described and turned into a web address. A template is first
 * judged by the problem check, whose empty result means it is usable, and only then expanded with
 * a query. The check of a whole source adds the name to the template check and passes on the
 * template's message unchanged. The names of the source kinds must survive being turned into text
 * and read back.
 */
#include "sources/SearchSource.h"

#include <QTest>

using namespace qv;

class SearchSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expandsTheQueryEncoded_data()
    {
        QTest::addColumn<QString>("addressTemplate");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("address");

        // A parameter follows the placeholder, so a query character that leaked through unencoded
        // could change the rest of the address.
        const QString searx = QStringLiteral("https://searx.test/search?q={query}&format=json");
        QTest::newRow("plain word") << searx << "acme"
                                    << "https://searx.test/search?q=acme&format=json";
        QTest::newRow("space") << searx << "acme widgets"
                               << "https://searx.test/search?q=acme%20widgets&format=json";
        // Left as they are, "&" would start a new parameter, "#" would cut the address off at a
        // fragment, and "+" is commonly read as a space.
        QTest::newRow("reserved characters")
            << searx << "a&b=c+d/e?f#g"
            << "https://searx.test/search?q=a%26b%3Dc%2Bd%2Fe%3Ff%23g&format=json";
        QTest::newRow("unreserved stay") << searx << "a-b.c_d~e"
                                         << "https://searx.test/search?q=a-b.c_d~e&format=json";
        // Encoding works on UTF-8 bytes, not characters: "ü" becomes two escapes, %C3%BC, and "東"
        // three, %E6%9D%B1.
        QTest::newRow("non-ASCII as UTF-8")
            << searx << QString::fromUtf8("Grüße 東")
            << "https://searx.test/search?q=Gr%C3%BC%C3%9Fe%20%E6%9D%B1&format=json";
        // The percent sign itself becomes %25; otherwise the receiver would take it for the start
        // of an escape.
        QTest::newRow("quotes and percent") << searx << "\"50%\""
                                            << "https://searx.test/search?q=%2250%25%22&format=json";
        // Query text is data: its braces come out as %7B and %7D, so text put in for a placeholder
        // can never act as one.
        QTest::newRow("placeholder in the query is not expanded again")
            << searx << "{query}"
            << "https://searx.test/search?q=%7Bquery%7D&format=json";
        // A space becomes %20 and not "+", since a placeholder may also stand in the path, where
        // "+" is a literal plus.
        QTest::newRow("every placeholder") << "http://h/{query}/x?q={query}"
                                           << "a b"
                                           << "http://h/a%20b/x?q=a%20b";
        QTest::newRow("empty query") << searx << ""
                                     << "https://searx.test/search?q=&format=json";
    }
    void expandsTheQueryEncoded()
    {
        QFETCH(QString, addressTemplate);
        QFETCH(QString, query);
        QFETCH(QString, address);
        // Expansion is only tried on templates that the check accepts, so each row proves both
        // sides of that agreement.
        QVERIFY(templateProblem(addressTemplate).isEmpty());
        QCOMPARE(expandTemplate(addressTemplate, query), address);
    }

    // The second column is a fragment that the message must contain, so the wording can change as
    // long as it still names what is needed.
    void refusesTemplatesItCannotAsk_data()
    {
        QTest::addColumn<QString>("addressTemplate");
        QTest::addColumn<QString>("messageHolds");

        QTest::newRow("no placeholder") << "https://searx.test/search?q=acme"
                                        << "{query}";
        QTest::newRow("empty") << ""
                               << "{query}";
        // The placeholder is matched exactly, case included; "{QUERY}" does not count.
        QTest::newRow("placeholder in other case") << "https://searx.test/search?q={QUERY}"
                                                   << "{query}";
        QTest::newRow("half a placeholder") << "https://searx.test/search?q={query"
                                            << "{query}";
        QTest::newRow("not a web address") << "ftp://h/{query}"
                                           << "http://";
        QTest::newRow("no scheme") << "searx.test/search?q={query}"
                                   << "http://";
    }
    void refusesTemplatesItCannotAsk()
    {
        QFETCH(QString, addressTemplate);
        QFETCH(QString, messageHolds);
        const QString problem = templateProblem(addressTemplate);
        QVERIFY2(problem.contains(messageHolds), qPrintable(problem));
        const SearchSource source{QStringLiteral("Searx"), SourceKind::SearxngJson, addressTemplate, true};
        // The source has a valid name, so the only problem left is the template's, and it must
        // come through word for word.
        QCOMPARE(sourceProblem(source), problem);
    }

    void refusesASourceWithoutName()
    {
        // A name of blanks alone counts as no name. The template is valid, so the refusal can only
        // come from the name.
        const SearchSource source{QStringLiteral("  "), SourceKind::Feed,
                                  QStringLiteral("https://h/?q={query}"), true};
        QVERIFY(!sourceProblem(source).isEmpty());
        // The counterpart with a real name and the same template must pass, which rules out a
        // refusal for some other reason.
        QVERIFY(sourceProblem({QStringLiteral("Alerts"), SourceKind::Feed, source.addressTemplate, true})
                    .isEmpty());
    }

    void kindNamesReadBack()
    {
        for (const SourceKind kind : {SourceKind::ResultsPage, SourceKind::SearxngJson, SourceKind::Feed}) {
            // The variable starts with a kind other than the expected one, so a reader that
            // reports success without storing anything is caught.
            SourceKind read = kind == SourceKind::Feed ? SourceKind::ResultsPage : SourceKind::Feed;
            QVERIFY(sourceKindFromName(sourceKindName(kind), read));
            QCOMPARE(read, kind);
        }
        // On an unknown or empty name the reader returns false and leaves the caller's value
        // alone, so a default set beforehand survives.
        SourceKind untouched = SourceKind::Feed;
        QVERIFY(!sourceKindFromName(QStringLiteral("gopher"), untouched));
        QVERIFY(!sourceKindFromName(QString(), untouched));
        QCOMPARE(untouched, SourceKind::Feed);
    }
};

QTEST_GUILESS_MAIN(SearchSourceTest)
#include "SearchSourceTest.moc"
