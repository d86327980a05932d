/*
 * Checks how a search source is described and validated, without any network access. Query text is
 * put percent-encoded into an address template, and a template or source is judged by a message
 * that is empty when nothing is wrong. Most cases are table-driven: a function ending in _data
 * fills named columns, and Qt Test runs its namesake once per row, so column names and types must
 * match the QFETCH calls. The remaining cases cover keyword matching, the source's name and the
 * text names of the source kinds.
 */
#include "sources/SearchSource.h"

#include <QTest>

using namespace qv;

// Lets SourceKind be stored in a QVariant, which is how a table column hands its value to QFETCH.
// It has to stand outside any namespace.
Q_DECLARE_METATYPE(qv::SourceKind)

class SearchSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expandsTheQueryEncoded_data()
    {
        QTest::addColumn<QString>("addressTemplate");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("address");

        const QString searx = QStringLiteral("https://searx.test/search?q={query}&format=json");
        QTest::newRow("plain word") << searx << "acme"
                                    << "https://searx.test/search?q=acme&format=json";
        QTest::newRow("space") << searx << "acme widgets"
                               << "https://searx.test/search?q=acme%20widgets&format=json";
        // Left as they are, & would end the q parameter and # would start the fragment, so the
        // query would reach the engine cut off after "a".
        QTest::newRow("reserved characters")
            << searx << "a&b=c+d/e?f#g"
            << "https://searx.test/search?q=a%26b%3Dc%2Bd%2Fe%3Ff%23g&format=json";
        QTest::newRow("unreserved stay") << searx << "a-b.c_d~e"
                                         << "https://searx.test/search?q=a-b.c_d~e&format=json";
        // Escapes are made per UTF-8 byte, not per character: ü gives %C3%BC and 東 gives the three
        // bytes %E6%9D%B1.
        QTest::newRow("non-ASCII as UTF-8")
            << searx << QString::fromUtf8("Grüße 東")
            << "https://searx.test/search?q=Gr%C3%BC%C3%9Fe%20%E6%9D%B1&format=json";
        QTest::newRow("quotes and percent") << searx << "\"50%\""
                                            << "https://searx.test/search?q=%2250%25%22&format=json";
        // The braces of the query are encoded too, so inserted text can never look like a
        // placeholder.
        QTest::newRow("placeholder in the query is not expanded again")
            << searx << "{query}"
            << "https://searx.test/search?q=%7Bquery%7D&format=json";
        // The placeholder may stand in the path as well as in the query part, and gets the same
        // encoding in both, with %20 rather than + for a space.
        QTest::newRow("every placeholder") << "http://h/{query}/x?q={query}"
                                           << "a b"
                                           << "http://h/a%20b/x?q=a%20b";
        // Expansion does not refuse an empty query; the parameter stays, with no value.
        QTest::newRow("empty query") << searx << ""
                                     << "https://searx.test/search?q=&format=json";
    }
    void expandsTheQueryEncoded()
    {
        QFETCH(QString, addressTemplate);
        QFETCH(QString, query);
        QFETCH(QString, address);
        // Expected addresses only make sense for usable templates, so a row with a bad one stops
        // here.
        QVERIFY(templateProblem(addressTemplate).isEmpty());
        QCOMPARE(expandTemplate(addressTemplate, query), address);
    }

    void refusesTemplatesItCannotAsk_data()
    {
        QTest::addColumn<QString>("addressTemplate");
        // A piece the message must contain rather than its full wording, so messages can be
        // reworded as long as they still name what is needed.
        QTest::addColumn<QString>("messageHolds");

        QTest::newRow("no placeholder") << "https://searx.test/search?q=acme"
                                        << "{query}";
        // An empty template lacks both placeholder and scheme; the message must at least name the
        // placeholder.
        QTest::newRow("empty") << ""
                               << "{query}";
        // The placeholder is matched case-sensitively: {QUERY} does not count.
        QTest::newRow("placeholder in other case") << "https://searx.test/search?q={QUERY}"
                                                   << "{query}";
        QTest::newRow("half a placeholder") << "https://searx.test/search?q={query"
                                            << "{query}";
        // The placeholder is present here and in the next row, which leaves the scheme as the only
        // thing to complain about.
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
        // The source has a name, so its first complaint must be the template's own. startsWith
        // leaves room for text after it.
        QVERIFY2(sourceProblem(source).startsWith(problem), qPrintable(sourceProblem(source)));
    }

    // What each kind needs beyond a name: a feed may have a fixed address,
    // a JSON row names its paths.
    void checksEachKindsFields_data()
    {
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QString>("addressPath");
        QTest::addColumn<QString>("messageHolds"); // "" when it can be asked

        const QString fixed = QStringLiteral("https://alerts.test/feeds/123/456");
        const QString templated = QStringLiteral("https://api.test/search?query={query}");
        QTest::newRow("feed at a fixed address") << SourceKind::Feed << fixed << ""
                                                 << ""
                                                 << "";
        QTest::newRow("feed at a fixed address that is no web address")
            << SourceKind::Feed << "file:///etc/feed.xml"
            << ""
            << ""
            << "http://";
        // A feed may do without the placeholder, so unlike an empty template checked alone, this
        // must be refused for not being a web address.
        QTest::newRow("feed at an empty address") << SourceKind::Feed << ""
                                                  << ""
                                                  << ""
                                                  << "http://";
        // Both paths are filled in, so the missing placeholder is the only possible complaint.
        QTest::newRow("JSON without placeholder: only a feed may") << SourceKind::Json << fixed << "hits"
                                                                   << "url"
                                                                   << "Only a feed";
        QTest::newRow("results page without placeholder") << SourceKind::ResultsPage << fixed << ""
                                                          << ""
                                                          << "Only a feed";
        QTest::newRow("JSON with both paths") << SourceKind::Json << templated << "data.children"
                                              << "data.url"
                                              << "";
        // An empty list path is allowed and means that the top of the answer is itself the list.
        QTest::newRow("JSON whose answer is the list") << SourceKind::Json << templated << ""
                                                       << "url"
                                                       << "";
        // A path of only white space counts as missing.
        QTest::newRow("JSON without address path") << SourceKind::Json << templated << "hits"
                                                   << " "
                                                   << "address inside each result";
        // Split at its dots this path gives "data", "" and "children". The empty middle member is
        // refused, and the message quotes the whole path.
        QTest::newRow("JSON path with an empty member") << SourceKind::Json << templated << "data..children"
                                                        << "url"
                                                        << "data..children";
        // A dot at the end leaves an empty last member, refused for the same reason.
        QTest::newRow("JSON address path ending in a dot") << SourceKind::Json << templated << "hits"
                                                           << "url."
                                                           << "url.";
        QTest::newRow("SearXNG needs no paths") << SourceKind::SearxngJson << templated << ""
                                                << ""
                                                << "";
    }
    void checksEachKindsFields()
    {
        QFETCH(SourceKind, kind);
        QFETCH(QString, address);
        QFETCH(QString, listPath);
        QFETCH(QString, addressPath);
        QFETCH(QString, messageHolds);

        SearchSource source{QStringLiteral("Row"), kind, address, true};
        // The paths are set by name after the braces, which fill only the first four members.
        source.listPath = listPath;
        source.addressPath = addressPath;
        const QString problem = sourceProblem(source);
        if (messageHolds.isEmpty()) {
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QVERIFY2(problem.contains(messageHolds), qPrintable(problem));
        }
        // Checked on refused rows too: a feed with an empty address still counts as fixed, while a
        // JSON source at the same fixed address as a valid feed does not.
        QCOMPARE(hasFixedAddress(source), kind == SourceKind::Feed && !address.contains(QueryPlaceholder));
    }

    void servesItsKeyword_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("serves");

        QTest::newRow("every keyword") << ""
                                       << "Acme" << true;
        QTest::newRow("blank serves every keyword") << "  "
                                                    << "Acme" << true;
        // Both sides are trimmed and compared without regard to case, so " acme tools" serves
        // "ACME Tools ".
        QTest::newRow("its keyword, case and spaces aside") << " acme tools"
                                                            << "ACME Tools " << true;
        // The whole keyword has to match; sharing the first word is not enough.
        QTest::newRow("another keyword") << "Acme"
                                         << "Acme Tools" << false;
    }
    void servesItsKeyword()
    {
        QFETCH(QString, served);
        QFETCH(QString, keyword);
        QFETCH(bool, serves);
        SearchSource source{QStringLiteral("Alerts"), SourceKind::Feed, QStringLiteral("https://a.test/f"),
                            true};
        source.keyword = served;
        QCOMPARE(servesKeyword(source, keyword), serves);
    }

    void refusesASourceWithoutName()
    {
        const SearchSource source{QStringLiteral("  "), SourceKind::Feed,
                                  QStringLiteral("https://h/?q={query}"), true};
        QVERIFY(!sourceProblem(source).isEmpty());
        // Same kind and template with a real name passes, which shows that the blank name caused
        // the refusal above.
        QVERIFY(sourceProblem({QStringLiteral("Alerts"), SourceKind::Feed, source.addressTemplate, true})
                    .isEmpty());
    }

    void kindNamesReadBack()
    {
        for (const SourceKind kind :
             {SourceKind::ResultsPage, SourceKind::SearxngJson, SourceKind::Feed, SourceKind::Json}) {
            // Starts from a kind other than the expected one, so a lookup that returns true
            // without writing its result fails the comparison.
            SourceKind read = kind == SourceKind::Feed ? SourceKind::ResultsPage : SourceKind::Feed;
            QVERIFY(sourceKindFromName(sourceKindName(kind), read));
            QCOMPARE(read, kind);
        }
        // An unknown or null name returns false and leaves the caller's value as it was, so a
        // caller can set a default beforehand.
        SourceKind untouched = SourceKind::Feed;
        QVERIFY(!sourceKindFromName(QStringLiteral("gopher"), untouched));
        QVERIFY(!sourceKindFromName(QString(), untouched));
        QCOMPARE(untouched, SourceKind::Feed);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SearchSourceTest)
#include "SearchSourceTest.moc"
