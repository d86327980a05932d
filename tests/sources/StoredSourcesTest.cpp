/*
 * Saves lists of search sources through a settings store, reads them back, and also gives the
 * loader store files written by hand. The round trip ends the saving store before a second one
 * loads, so the list has to pass through the file. The damaged, lenient and older forms go in as
 * raw bytes, which must be on disk before the store is built. Each load is handed a list of
 * defaults, and the tests check when those are used and how many problems are reported.
 */
#include "sources/StoredSources.h"

#include "settings/SettingsStore.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

using namespace qv;

// Lets the data tables carry a whole list of sources in a column. The macro has to stand outside
// any namespace, hence the full name of the type.
Q_DECLARE_METATYPE(qv::SearchSources)

namespace {

// These defaults share no name with the rows A, B and C of the damaged sections, so a load that
// fell back on them can be told from one that read the file.
const SearchSources& someDefaults()
{
    // Static, because the function returns a reference that callers go on using after it has
    // returned.
    static const SearchSources defaults{
        {QStringLiteral("Yahoo"), SourceKind::ResultsPage, QStringLiteral("http://yahoo.test/p={query}"),
         false},
    };
    return defaults;
}

// Call this before building the SettingsStore that is to read the content. The file is closed when
// the function returns, so the bytes are written out by then. A failed QVERIFY leaves only this
// function: the test is marked as failed, but its caller runs on.
void writeStoreFile(const QByteArray& content)
{
    const QString path = SettingsStore::defaultFilePath();
    // QFile creates a missing file but not the folders above it, so they have to exist before
    // open.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class StoredSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each of its data rows, so no row finds a store file left
    // by another. The reset in cleanup ends the old folders before the next ones are made.
    void init() { m_folders = std::make_unique<test::TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    void roundTrips_data()
    {
        QTest::addColumn<SearchSources>("sources");

        // An empty list that was saved must come back empty. It is not the same as a list never
        // saved, which gives the defaults.
        QTest::newRow("none") << SearchSources{};
        QTest::newRow("one of each kind") << SearchSources{
            {QStringLiteral("Searx"), SourceKind::SearxngJson,
             QStringLiteral("https://searx.test/search?q={query}&format=json"), true},
            {QStringLiteral("Alerts"), SourceKind::Feed,
             QStringLiteral("https://alerts.test/feed/1?q={query}"), false},
            {QStringLiteral("Yahoo"), SourceKind::ResultsPage, QStringLiteral("http://yahoo.test/p={query}"),
             true},
        };
        // The braces fill the first four fields and the others are set by name. Each source sets
        // only some of them, so fields left at their defaults are tried as well.
        SearchSource alerts{QStringLiteral("Alerts"), SourceKind::Feed,
                            QStringLiteral("https://alerts.test/feeds/1/2"), true};
        alerts.keyword = QStringLiteral("Acme Tools");
        alerts.description = QStringLiteral("One alert's feed.");
        SearchSource hits{QStringLiteral("Hits"), SourceKind::Json,
                          QStringLiteral("https://hits.test/api?query={query}"), false};
        hits.listPath = QStringLiteral("data.children");
        hits.addressPath = QStringLiteral("data.url");
        SearchSource page{QStringLiteral("Page"), SourceKind::ResultsPage,
                          QStringLiteral("https://page.test/html?q={query}"), false};
        page.linkParameter = QStringLiteral("uddg");
        QTest::newRow("the fields of the newer kinds") << SearchSources{alerts, hits, page};
        // These characters could be taken for the syntax of a settings file: separators, quotes,
        // comment signs, a section header, a backslash, a percent sequence and a tab at the very
        // end. The last source has neither name nor address, yet it must still count as a row.
        QTest::newRow("awkward characters") << SearchSources{
            {QStringLiteral("a, b \"c\" = d; #e"), SourceKind::Feed,
             QStringLiteral("https://h.test/a,b?x=\"1\"&y==2;z#{query}"), true},
            {QString::fromUtf8("Größe 東京 \\ [Section]"), SourceKind::SearxngJson,
             QString::fromUtf8("https://ü.test/%20?q={query}&t=\t"), false},
            {QString(), SourceKind::ResultsPage, QString(), true},
        };
    }
    void roundTrips()
    {
        QFETCH(SearchSources, sources);
        {
            // The block ends this store before the next one is made. The result of sync is checked
            // so that a failed write shows here and not as a wrong list further down.
            SettingsStore store;
            saveSearchSources(store, sources);
            QVERIFY(store.sync());
        }
        SettingsStore store;
        const LoadedSources loaded = loadSearchSources(store, someDefaults());
        QCOMPARE(loaded.sources, sources);
        QCOMPARE(loaded.problems, QStringList{});
    }

    // A shorter list saved over a longer one reads back as the shorter one.
    void savesOverALongerList()
    {
        SettingsStore store;
        const SearchSource one{QStringLiteral("One"), SourceKind::Feed,
                               QStringLiteral("https://1.test/{query}"), true};
        const SearchSource two{QStringLiteral("Two"), SourceKind::Feed,
                               QStringLiteral("https://2.test/{query}"), false};
        // The source called Two moves from second place to first. The second save therefore has to
        // replace the first row as well as lower the count; lowering the count alone would give
        // back One.
        saveSearchSources(store, {one, two});
        saveSearchSources(store, {two});
        QCOMPARE(loadSearchSources(store, someDefaults()).sources, SearchSources{two});
    }

    void defaultsWhenNeverSaved()
    {
        SettingsStore store;
        // Something is stored, but in another section. The defaults must therefore come from the
        // missing sources' section and not from an empty store.
        store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("name"), QStringLiteral("Pat"));
        const LoadedSources loaded = loadSearchSources(store, someDefaults());
        QCOMPARE(loaded.sources, someDefaults());
        QVERIFY(loaded.problems.isEmpty());
    }

    // What a hand-edited or damaged section gives.
    void readsADamagedSection_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("problems");

        // Without a readable count the whole section is given up, even though row 1 is complete,
        // and one problem is reported.
        QTest::newRow("count not a number: the defaults")
            << QByteArray("Items=lots\nName1=A\nKind1=feed\n") << QStringList{"Yahoo"} << 1;
        // Only row 2 is dropped, so three rows give A and C and one problem. The last kind is in
        // capitals, which shows that letter case does not matter there.
        QTest::newRow("unknown kind left out")
            << QByteArray(
                   "Items=3\nName1=A\nKind1=feed\nName2=B\nKind2=gopher\nName3=C\nKind3=SEARXNG-JSON\n")
            << QStringList{"A", "C"} << 1;
        // The count says 2 but there are no keys for row 2. It is reported as one problem and row
        // 1 is kept.
        QTest::newRow("count past the rows: rows without kind left out")
            << QByteArray("Items=2\nName1=A\nKind1=results-page\n") << QStringList{"A"} << 1;
        // Unlike "lots", -4 is a number, so the defaults are not used and no problem is reported.
        QTest::newRow("negative count reads none")
            << QByteArray("Items=-4\nName1=A\nKind1=feed\n") << QStringList{} << 0;
        // Some readers of such files split a value at an unquoted comma. Here the name must come
        // back in one piece.
        QTest::newRow("unquoted comma in a name")
            << QByteArray("Items=1\nName1=A, B\nKind1=feed\n") << QStringList{"A, B"} << 0;
    }
    void readsADamagedSection()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, names);
        QFETCH(int, problems);
        writeStoreFile("[SearchSources]\n" + section);
        SettingsStore store;
        const LoadedSources loaded = loadSearchSources(store, someDefaults());
        // Only names are compared, because these rows have no address or tick to check.
        QStringList loadedNames;
        for (const SearchSource& source : loaded.sources) {
            loadedNames.append(source.name);
        }
        QCOMPARE(loadedNames, names);
        QCOMPARE(loaded.problems.size(), problems);
    }

    void onTickReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("True") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        // The key is still written, as "On1=" with nothing after it, so this row is about an empty
        // value and not an absent key.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("garbage") << QByteArray("yes please") << false;
    }
    void onTickReadsLeniently()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, enabled);
        writeStoreFile("[SearchSources]\nItems=1\nName1=A\nKind1=feed\nAddress1=https://a/{query}\nOn1=" +
                       stored + "\n");
        SettingsStore store;
        // With no defaults given, a single source can only have come from the file.
        const LoadedSources loaded = loadSearchSources(store, {});
        QCOMPARE(loaded.sources.size(), 1);
        QCOMPARE(loaded.sources.first().enabled, enabled);
    }

    // Rows kept with the first four fields only read as they were.
    void readsRowsKeptBeforeTheNewerFields()
    {
        writeStoreFile(
            "[SearchSources]\nItems=2\nName1=A\nKind1=feed\nAddress1=https://a.test/{query}\nOn1=1\n"
            "Name2=B\nKind2=searxng-json\nAddress2=https://b.test/?q={query}\nOn2=0\n");
        SettingsStore store;
        const LoadedSources loaded = loadSearchSources(store, someDefaults());
        // The fields not named here keep their default values, so keys absent from the file must
        // leave them at just those values.
        const SearchSources expected{
            {QStringLiteral("A"), SourceKind::Feed, QStringLiteral("https://a.test/{query}"), true},
            {QStringLiteral("B"), SourceKind::SearxngJson, QStringLiteral("https://b.test/?q={query}"),
             false},
        };
        QCOMPARE(loaded.sources, expected);
        QVERIFY(loaded.problems.isEmpty());
    }

    // The sources' section leaves the other sections as they were.
    void keepsToItsSection()
    {
        {
            SettingsStore store;
            // Both sections use the key "Items". A save that mixed up the sections would replace
            // "kept" with the count, which is 1 for the single source.
            store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("Items"), QStringLiteral("kept"));
            saveSearchSources(
                store, {{QStringLiteral("A"), SourceKind::Feed, QStringLiteral("https://a/{query}"), true}});
            QVERIFY(store.sync());
        }
        SettingsStore store;
        QCOMPARE(store.ReadSetting(QStringLiteral("Settings"), QStringLiteral("Items"), QString()),
                 QStringLiteral("kept"));
        QCOMPARE(store.ReadSetting(QStringLiteral("SearchSources"), QStringLiteral("Items"), QString()),
                 QStringLiteral("1"));
    }

private:
    std::unique_ptr<test::TestFolders> m_folders;
};

QTEST_GUILESS_MAIN(StoredSourcesTest)
#include "StoredSourcesTest.moc"
