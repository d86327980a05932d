/*
 * Checks that the results database answers lookups from the file as it stands, even when a second
 * connection has altered it in between. A fresh folder and an open ResultsDatabase precede every
 * test and data row. Typical tests add records, look some up, change the file through the same
 * object, a second ResultsDatabase or a raw SQL connection, and then look up again. Results are
 * read back through records(), so stored order is checked along with content.
 */
#include "store/RawConnection.h"
#include "store/ResultsDatabase.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace qv;

namespace {

// Relative on purpose: the raw connections, QFile and ResultsDatabase meet on the same file
// because the test folder is the current one while a test runs.
const QString FileName = QStringLiteral("QVN.mdb");

// Keeps the order of the records, so comparing the list with an expected one also checks stored
// order.
QStringList urls(const QList<Record>& records)
{
    QStringList list;
    for (const Record& record : records) {
        list << record.URL;
    }
    return list;
}

// Tells apart records whose addresses differ in letter case alone; the tests give such records
// distinct keywords such as "one" and "three".
QStringList keywords(const QList<Record>& records)
{
    QStringList list;
    for (const Record& record : records) {
        list << record.keyWord;
    }
    return list;
}

} // namespace

// Lookups answer from what the file holds at the moment they run, whoever
// changed it, however often it changed.
class ResultsDatabaseLookupTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestFolders> m_folders;
    // Declared after the folders so that it is destroyed first, the same order cleanup() uses.
    std::unique_ptr<ResultsDatabase> m_database;

    ResultsDatabase& db() { return *m_database; }
    bool exists(const QString& url, Table table = Table::Current)
    {
        return db().RecordExists(Field::URL, url, table);
    }
    // The third value, the count, stays empty because Current has no column for it.
    void addCurrent(const QString& url, const QString& keyword)
    {
        db().AddRecord(Table::Current, {url, keyword, {}});
    }

private Q_SLOTS:
    void init()
    {
        // The folders come first: open() creates its file in the current folder, which must
        // already be the test's own.
        m_folders = std::make_unique<test::TestFolders>();
        m_database = std::make_unique<ResultsDatabase>();
        QVERIFY2(m_database->open(), qPrintable(m_database->openError()));
    }

    void cleanup()
    {
        // The database lets go of its file before the folder around it goes away.
        m_database.reset();
        m_folders.reset();
    }

    void changesByAnotherProgramAreSeen_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("insert") << QStringList{"INSERT INTO Current VALUES ('HTTP://C/', 'k')"}
                                << QStringList{"http://a/", "http://b/", "http://c/"} << QStringList{};
        QTest::newRow("delete") << QStringList{"DELETE FROM Current WHERE URL = 'http://a/'"}
                                << QStringList{"http://b/"} << QStringList{"http://a/"};
        QTest::newRow("update URL")
            << QStringList{"UPDATE Current SET URL = 'http://z/' WHERE URL = 'http://b/'"}
            << QStringList{"http://a/", "http://Z/"} << QStringList{"http://b/"};
        // The setup stores a/ as rowid 1 and b/ as rowid 2. With row 2 deleted, the highest rowid
        // is 1, so y/ is stored under 2 again: same rowid, same row count, different address.
        QTest::newRow("last row replaced under its rowid")
            << QStringList{"DELETE FROM Current WHERE rowid = 2",
                           "INSERT INTO Current VALUES ('http://y/', 'k')"}
            << QStringList{"http://a/", "http://y/"} << QStringList{"http://b/"};
        // Here b/ comes back under rowid 1, which belonged to a/ before the table was emptied.
        QTest::newRow("emptied and refilled")
            << QStringList{"DELETE FROM Current", "INSERT INTO Current VALUES ('http://b/', 'k')"}
            << QStringList{"http://b/"} << QStringList{"http://a/"};
        // No address changes, but a/ moves from rowid 1 to 10 and so behind b/. Both must still be
        // found and deleted.
        QTest::newRow("row moved to another rowid")
            << QStringList{"UPDATE Current SET rowid = 10 WHERE URL = 'http://a/'"}
            << QStringList{"http://a/", "http://b/"} << QStringList{};
    }

    void changesByAnotherProgramAreSeen()
    {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        addCurrent(QStringLiteral("http://a/"), QStringLiteral("k"));
        addCurrent(QStringLiteral("http://b/"), QStringLiteral("k"));
        // One hit and one miss are asked for before the outside change. If either answer were kept
        // and reused, the checks below would fail, for example for c/ in the "insert" row.
        QVERIFY(exists(QStringLiteral("http://a/")));
        QVERIFY(!exists(QStringLiteral("http://c/")));
        {
            // The inner block ends the other connection's life before the lookups start.
            test::RawConnection other(FileName);
            for (const QString& sql : statements) {
                other.exec(sql);
            }
        }
        for (const QString& url : present) {
            QVERIFY2(exists(url), qPrintable(url));
        }
        for (const QString& url : absent) {
            QVERIFY2(!exists(url), qPrintable(url));
            // Deleting has to agree with looking up: an address that is not found must not remove
            // a row either.
            QVERIFY(!db().DeleteRecord(Field::URL, url, Table::Current));
        }
        // Counted after the failed deletions, so the difference belongs to the loop below alone.
        // In the "insert" row three addresses are present and the size goes from 3 to 0.
        const qsizetype before = db().records(Table::Current).size();
        for (const QString& url : present) {
            QVERIFY2(db().DeleteRecord(Field::URL, url, Table::Current), qPrintable(url));
        }
        QCOMPARE(db().records(Table::Current).size(), before - present.size());
    }

    // Another instance stands for a second copy of the program: each sees the
    // other's additions, deletions and counts at once.
    void twoInstancesStayInStep()
    {
        // Opens the same file as db(), since both use the current folder.
        ResultsDatabase second;
        QVERIFY(second.open());
        db().AddRecord(Table::Gone, {QStringLiteral("http://g/"), QStringLiteral("k"), 1});
        QVERIFY(second.RecordExists(Field::URL, QStringLiteral("http://G/"), Table::Gone));
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://g/"), Table::Gone));
        QVERIFY(!second.RecordExists(Field::URL, QStringLiteral("http://g/"), Table::Gone));
        // The count crosses the two instances: second writes 5, db() raises it to 6, and second
        // reads the 6 back. An increment based on a remembered value instead of the stored one
        // would show here.
        second.AddRecord(Table::Gone, {QStringLiteral("http://g/"), QStringLiteral("k"), 5});
        db().IncrementChecks(Field::URL, QStringLiteral("http://g/"), Table::Gone);
        QCOMPARE(second.records(Table::Gone).first().Checks, 6);
        second.ClearTables();
        QVERIFY(!exists(QStringLiteral("http://g/"), Table::Gone));
    }

    // Case variants of one address: each operation takes the first in stored
    // order, also after the ones before it were deleted.
    void theFirstCaseVariantInStoredOrderWins()
    {
        // Stored order is one, two, three, four; all but "two" are variants of the same address.
        // The spelling passed to a lookup has no say in which variant is taken.
        addCurrent(QStringLiteral("HTTP://A/"), QStringLiteral("one"));
        addCurrent(QStringLiteral("http://b/"), QStringLiteral("two"));
        addCurrent(QStringLiteral("http://a/"), QStringLiteral("three"));
        addCurrent(QStringLiteral("Http://A/"), QStringLiteral("four"));
        QVERIFY(exists(QStringLiteral("http://A/")));

        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://a/"), Table::Current));
        QCOMPARE(keywords(db().records(Table::Current)), (QStringList{"two", "three", "four"}));
        // "five" goes to the end, behind "three" and "four", so the next deletion takes "three"
        // although "five" was added last.
        addCurrent(QStringLiteral("HTTP://a/"), QStringLiteral("five"));
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("HTTP://A/"), Table::Current));
        QCOMPARE(keywords(db().records(Table::Current)), (QStringList{"two", "four", "five"}));
        {
            test::RawConnection other(FileName);
            // With "four" removed from outside, the next match is "five"; a deletion still aiming
            // at "four" would fail or leave "five" in place.
            other.exec(QStringLiteral("DELETE FROM Current WHERE keyWord = 'four'"));
        }
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://a/"), Table::Current));
        QCOMPARE(keywords(db().records(Table::Current)), QStringList{"two"});
        QVERIFY(!exists(QStringLiteral("http://a/")));

        // Deleting the first variant removes the count of 3, so the increment must reach the
        // second one: 7 becomes 8.
        db().AddRecord(Table::Gone, {QStringLiteral("http://x/"), QStringLiteral("k"), 3});
        db().AddRecord(Table::Gone, {QStringLiteral("HTTP://X/"), QStringLiteral("k"), 7});
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://X/"), Table::Gone));
        db().IncrementChecks(Field::URL, QStringLiteral("http://x/"), Table::Gone);
        QCOMPARE(db().records(Table::Gone).first().Checks, 8);
    }

    void clearTablesThenAddFindsOnlyTheNewRecords()
    {
        for (int i = 0; i < 50; ++i) {
            addCurrent(QStringLiteral("http://%1/").arg(i), QStringLiteral("k"));
        }
        QVERIFY(exists(QStringLiteral("http://7/")));
        db().ClearTables();
        QVERIFY(!exists(QStringLiteral("http://7/")));
        // The order is swapped on purpose: 8/ is now the first record and 7/ the second, so
        // positions from before the clearing point to the wrong record or to none.
        addCurrent(QStringLiteral("http://8/"), QStringLiteral("k"));
        addCurrent(QStringLiteral("http://7/"), QStringLiteral("new"));
        QVERIFY(exists(QStringLiteral("HTTP://7/")));
        QVERIFY(!exists(QStringLiteral("http://9/")));
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://7/"), Table::Current));
        QVERIFY(!db().DeleteRecord(Field::URL, QStringLiteral("http://7/"), Table::Current));
        QCOMPARE(urls(db().records(Table::Current)), QStringList{"http://8/"});
    }

    // SQLite gives a new row the rowid of a deleted last row.
    void aReusedRowidBelongsToTheNewRecord()
    {
        // Rowids run as follows: a/ is 1, b/ is 2; after b/ is deleted c/ takes 2, and the new b/
        // gets 3. Deleting c/ must therefore remove row 2 and leave b/ findable in row 3.
        addCurrent(QStringLiteral("http://a/"), QStringLiteral("k"));
        addCurrent(QStringLiteral("http://b/"), QStringLiteral("k"));
        QVERIFY(exists(QStringLiteral("http://b/")));
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://b/"), Table::Current));
        addCurrent(QStringLiteral("http://c/"), QStringLiteral("k"));
        addCurrent(QStringLiteral("http://b/"), QStringLiteral("again"));
        QCOMPARE(urls(db().records(Table::Current)), (QStringList{"http://a/", "http://c/", "http://b/"}));
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://c/"), Table::Current));
        QVERIFY(exists(QStringLiteral("http://b/")));
        QVERIFY(!exists(QStringLiteral("http://c/")));
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://b/"), Table::Current));
        QCOMPARE(urls(db().records(Table::Current)), QStringList{"http://a/"});
    }

    // Values the text folding has no sure answer for, and records that are no
    // text, are left to the database; the result is the same.
    void unusualValuesMatchAsTheDatabaseDecides_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<bool>("matches");

        // The length 3 is passed explicitly; without it the string would end at the NUL and both
        // sides would be just "a" and "A".
        QTest::newRow("NUL inside") << QVariant(QString::fromUtf16(u"a\0b", 3))
                                    << QString::fromUtf16(u"A\0B", 3) << true;
        QTest::newRow("NUL inside differs")
            << QVariant(QString::fromUtf16(u"a\0b", 3)) << QString::fromUtf16(u"a\0c", 3) << false;
        QTest::newRow("stored as a number") << QVariant(42) << QStringLiteral("42") << true;
        // An invalid QVariant is bound as SQL NULL, which equals nothing in SQL, not even an empty
        // lookup. The next row stores real empty text, and that does match.
        QTest::newRow("stored as NULL") << QVariant() << QString() << false;
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QStringLiteral("") << true;
#ifdef QUORVANE_UNICODE_NOCASE
        // These rows need case folding beyond ASCII, which SQLite's built-in NOCASE does not do.
        // Folding is one character to one character: U+1E9E matches ß, but ß does not widen to
        // "ss", as the next row shows.
        QTest::newRow("sharp s variants")
            << QVariant(QStringLiteral("stra\u1E9Ee")) << QStringLiteral("STRAßE") << true;
        QTest::newRow("sharp s is not ss")
            << QVariant(QStringLiteral("straße")) << QStringLiteral("strasse") << false;
        QTest::newRow("long s") << QVariant(QStringLiteral("\u017Fun")) << QStringLiteral("SUN") << true;
        QTest::newRow("final sigma") << QVariant(QStringLiteral("ΛΟΓΟΣ")) << QStringLiteral("λογος") << true;
        // U+10400 and U+10428 are an upper and lower case pair. In a QString each takes two UTF-16
        // units, so folding unit by unit would miss the match.
        QTest::newRow("beyond the BMP")
            << QVariant(QStringLiteral("\U00010400x")) << QStringLiteral("\U00010428X") << true;
        QTest::newRow("beyond the BMP differs")
            << QVariant(QStringLiteral("\U00010400")) << QStringLiteral("\U00010401") << false;
#endif
    }

    void unusualValuesMatchAsTheDatabaseDecides()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, lookup);
        QFETCH(bool, matches);

        // A record that no lookup value matches. It keeps the table from being empty, and it must
        // survive the deletion below.
        addCurrent(QStringLiteral("http://first/"), QStringLiteral("k"));
        QVERIFY(!exists(lookup));
        {
            test::RawConnection other(FileName);
            // Bound as a parameter, so that a NUL, a number or NULL reaches SQLite with its own
            // type instead of as SQL text.
            other.exec(QStringLiteral("INSERT INTO Current (URL, keyWord) VALUES (?, 'k')"), {stored});
        }
        QCOMPARE(exists(lookup), matches);
        QCOMPARE(db().DeleteRecord(Field::URL, lookup, Table::Current), matches);
        // Two rows are stored; a match removes the odd one and leaves 1, otherwise both stay.
        QCOMPARE(db().records(Table::Current).size(), matches ? 1 : 2);
    }

    void aFileOfOurOwnKeepsAWriteAheadLog()
    {
        addCurrent(QStringLiteral("http://a/"), QStringLiteral("k"));
        test::RawConnection other(FileName);
        QCOMPARE(other.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(other.value(QStringLiteral("SELECT URL FROM Current")).toString(),
                 QStringLiteral("http://a/"));
    }

    void anExistingFileKeepsItsJournal()
    {
        // init() has already made a file of the database's own, which must be closed and removed
        // before a foreign one can take its name.
        m_database.reset();
        QFile::remove(FileName);
        {
            test::RawConnection other(FileName);
            other.exec(QStringLiteral("CREATE TABLE Current (URL TEXT, keyWord TEXT)"));
            other.exec(
                QStringLiteral("CREATE TABLE Gone (URL TEXT, keyWord TEXT, Checks INTEGER DEFAULT 0)"));
        }
        m_database = std::make_unique<ResultsDatabase>();
        QVERIFY(m_database->open());
        addCurrent(QStringLiteral("http://a/"), QStringLiteral("k"));
        test::RawConnection other(FileName);
        // "delete" is SQLite's default rollback journal, which the raw connection left in place
        // when it made the file. Opening and writing through ResultsDatabase must not switch it to
        // "wal".
        QCOMPARE(other.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        QCOMPARE(other.value(QStringLiteral("SELECT URL FROM Current")).toString(),
                 QStringLiteral("http://a/"));
        other.exec(QStringLiteral("DELETE FROM Current"));
        QVERIFY(!exists(QStringLiteral("http://a/")));
    }

    void readingAWriteProtectedFileLeavesNoFilesBehind()
    {
        addCurrent(QStringLiteral("http://a/"), QStringLiteral("k"));
        // Closed before the file is protected: when the last connection to a write-ahead log
        // closes, SQLite moves the log into the main file and removes the side files.
        m_database.reset();
        QVERIFY(QFile::setPermissions(FileName, QFile::ReadOwner | QFile::ReadUser));
        {
            ResultsDatabase reader;
            QVERIFY2(reader.open(), qPrintable(reader.openError()));
            QVERIFY(reader.RecordExists(Field::URL, QStringLiteral("HTTP://A/"), Table::Current));
        }
        // The reader's block has ended, so this lists what remains after closing. A leftover
        // "-wal" or "-shm" file next to the database would make the list longer than one.
        QCOMPARE(QDir().entryList(QDir::Files), QStringList{FileName});
    }
};

// Runs the tests with a QCoreApplication, without a display. The .moc include is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ResultsDatabaseLookupTest)
#include "ResultsDatabaseLookupTest.moc"
