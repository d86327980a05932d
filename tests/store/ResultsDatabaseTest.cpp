/*
 * Checks the contract of ResultsDatabase against a real SQLite file: creating and reopening it,
 * matching text, adding, deleting, counting, walking by keyword, clearing, and failing when
 * closed. Every test or data row begins with empty tables in its own folder and goes through one
 * open instance. Where the public methods cannot produce or show a state, such as a foreign schema
 * or a count that is no number, a raw connection on the same file does it. Failures are expected
 * as StepFailure, and several tests also check that the tables are unchanged after one.
 */
#include "store/ResultsDatabase.h"

#include "core/StepFailure.h"
#include "store/RawConnection.h"
#include "support/TestFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>
#include <memory>

using namespace qv;

namespace {

// Keeps stored order, so one comparison covers which records are left and where they stand.
QStringList urls(const QList<Record>& records)
{
    QStringList list;
    for (const Record& record : records) {
        list << record.URL;
    }
    return list;
}

// Used for Gone, the table with a count column; like urls() it keeps stored order.
QList<int> checks(const QList<Record>& records)
{
    QList<int> list;
    for (const Record& record : records) {
        list << record.Checks;
    }
    return list;
}

} // namespace

class ResultsDatabaseTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestFolders> m_folders;
    // Comes after m_folders so that destruction closes the file before its folder goes.
    std::unique_ptr<ResultsDatabase> m_database;

    ResultsDatabase& db() { return *m_database; }

    // Leaves the count empty: AddRecord() throws for Current when one is given.
    void addCurrent(const QString& url, const QString& keyword)
    {
        db().AddRecord(Table::Current, {url, keyword, {}});
    }

private Q_SLOTS:
    void init()
    {
        // Must precede open(), which puts QVN.mdb into whatever folder is current.
        m_folders = std::make_unique<test::TestFolders>();
        m_database = std::make_unique<ResultsDatabase>();
        QVERIFY2(m_database->open(), qPrintable(m_database->openError()));
    }

    void cleanup()
    {
        // Reverse order of init(): first the user of the file, then the folder.
        m_database.reset();
        m_folders.reset();
    }

    void createsTheFileAndTablesInTheCurrentFolder()
    {
        // The absolute path proves where the file lies; the raw connection below then reaches it
        // by its bare name through the current folder.
        QVERIFY(QFileInfo::exists(m_folders->work() + QStringLiteral("/QVN.mdb")));
        test::RawConnection raw(QStringLiteral("QVN.mdb"));
        // Written past AddRecord(), so the 0 read back can come only from the column default in
        // the table itself.
        raw.exec(QStringLiteral("INSERT INTO Gone (URL, keyWord) VALUES ('u', 'k')"));
        QCOMPARE(raw.value(QStringLiteral("SELECT Checks FROM Gone")).toInt(), 0);
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('Current')")).toInt(), 2);
    }

    void reopensAnExistingFileWithItsRecords()
    {
        addCurrent(QStringLiteral("http://a/"), QStringLiteral("acme"));
        db().AddRecord(Table::Gone, {QStringLiteral("http://g/"), QStringLiteral("acme"), 4});
        // The assignment destroys the old instance, and with it the old connection, before open()
        // is called on the new one.
        m_database = std::make_unique<ResultsDatabase>();
        QVERIFY(m_database->open());
        QCOMPARE(urls(db().records(Table::Current)), QStringList{QStringLiteral("http://a/")});
        QCOMPARE(checks(db().records(Table::Gone)), QList<int>{4});
    }

    // A file made elsewhere, with plain text columns and an index: its
    // layout stays, lookups still ignore letter case, the index stays sound.
    void anExistingFileIsUsedAsItIs()
    {
        // Closed first, so that the file made by init() can be removed and replaced by a foreign
        // one.
        m_database.reset();
        QFile::remove(QStringLiteral("QVN.mdb"));
        QString schema;
        {
            test::RawConnection raw(QStringLiteral("QVN.mdb"));
            raw.exec(QStringLiteral("CREATE TABLE Current (URL TEXT, keyWord TEXT)"));
            raw.exec(QStringLiteral("CREATE TABLE Gone (URL TEXT, keyWord TEXT, Checks INTEGER DEFAULT 0)"));
            // The index stores addresses in the order of a case-ignoring comparison. Later
            // additions and deletions have to keep it in step with the table, which
            // integrity_check verifies at the end.
            raw.exec(QStringLiteral("CREATE INDEX CurrentURL ON Current (URL COLLATE NOCASE)"));
            raw.exec(QStringLiteral("INSERT INTO Current VALUES ('HTTP://A/', 'Acme')"));
            // Joins the CREATE statements that SQLite keeps for the tables and the index into one
            // string. A changed column, an added index or a rebuilt table would make it differ
            // from the one read at the end.
            schema = raw.value(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).toString();
        }
        m_database = std::make_unique<ResultsDatabase>();
        QVERIFY(m_database->open());
        QVERIFY(db().RecordExists(Field::URL, QStringLiteral("http://a/"), Table::Current));
        // Adding and then deleting a record under another spelling makes the index gain and lose
        // an entry, so the check at the end has something to find.
        addCurrent(QStringLiteral("http://B/"), QStringLiteral("acme"));
        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://b/"), Table::Current));
        m_database.reset();

        test::RawConnection raw(QStringLiteral("QVN.mdb"));
        QCOMPARE(raw.value(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).toString(),
                 schema);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void lookupsMatchAsTheDatabaseComparesText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<bool>("matches");

        QTest::newRow("same") << "http://a/"
                              << "http://a/" << true;
        QTest::newRow("letter case") << "http://Acme.COM/x"
                                     << "HTTP://acme.com/X" << true;
        QTest::newRow("apostrophe") << "http://a/o'brien's"
                                    << "http://a/O'Brien's" << true;
        // The lookup is SQL that would be true for each row if it were pasted into a statement. As
        // a plain value it equals nothing stored.
        QTest::newRow("quoted sql") << "x"
                                    << "x' OR '1'='1" << false;
        QTest::newRow("quote chars kept") << "a\"b\\c"
                                          << "a\"b\\c" << true;
        QTest::newRow("not a pattern") << "http://a/100%"
                                       << "http://a/1%" << false;
        // The wildcard sits on the stored side this time: "abc" fits the pattern "a_c", yet it is
        // different text.
        QTest::newRow("underscore literal") << "a_c"
                                            << "abc" << false;
        // A comparison that ignores trailing blanks, as SQLite's RTRIM collation does, would call
        // these equal.
        QTest::newRow("trailing blank counts") << "http://a/"
                                               << "http://a/ " << false;
        QTest::newRow("prefix only") << "http://a/b"
                                     << "http://a/" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
#ifdef QUORVANE_UNICODE_NOCASE
        // The built-in NOCASE of SQLite folds A to Z alone, so this row and the two after it apply
        // only when wider folding is built in.
        QTest::newRow("non-ascii case")
            << QStringLiteral("http://x/Ärger-ÉTÉ") << QStringLiteral("http://x/ärger-été") << true;
        QTest::newRow("greek case") << QStringLiteral("ΣΟΦΙΑ") << QStringLiteral("σοφια") << true;
        // U+212A looks like a K but is a character of its own; case folding maps it to the plain
        // letter k.
        QTest::newRow("kelvin sign folds to k")
            << QStringLiteral("\u212Aelvin") << QStringLiteral("kelvin") << true;
#endif
        // Stands outside the condition because ä and ö are different letters, with or without
        // wider folding.
        QTest::newRow("non-ascii differs")
            << QStringLiteral("http://x/ä") << QStringLiteral("http://x/ö") << false;
    }

    void lookupsMatchAsTheDatabaseComparesText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, lookup);
        QFETCH(bool, matches);

        // Stored first and matched by no lookup, so an operation that simply took the first row
        // would be caught by the last check.
        addCurrent(QStringLiteral("http://other/"), QStringLiteral("k"));
        addCurrent(stored, QStringLiteral("k"));
        // An empty count leaves the column at its default of 0, from which the increment below
        // starts.
        db().AddRecord(Table::Gone, {stored, QStringLiteral("k"), {}});

        QCOMPARE(db().RecordExists(Field::URL, lookup, Table::Current), matches);
        // Without a match this returns quietly, so the count itself has to show the outcome: 1
        // after a hit, 0 after a miss.
        db().IncrementChecks(Field::URL, lookup, Table::Gone);
        QCOMPARE(db().records(Table::Gone).first().Checks, matches ? 1 : 0);
        QCOMPARE(db().DeleteRecord(Field::URL, lookup, Table::Current), matches);
        QCOMPARE(db().records(Table::Current).size(), matches ? 1 : 2);
        // After a hit the only row left is the other one; after a miss the looked-up row is still
        // there and still last.
        QCOMPARE(db().records(Table::Current).last().URL, matches ? QStringLiteral("http://other/") : stored);
    }

    void storedValuesKeepTheirForm()
    {
        // Covers quotes and SQL comment signs, control characters, a character that needs two
        // UTF-16 units, a long text and outer blanks. A null QString equals an empty one in Qt, so
        // the second entry checks that no text comes back, not which of the two it is.
        const QStringList values{QStringLiteral("http://a/it's \"quoted\" \\ ;--"),
                                 QString(),
                                 QStringLiteral("line\nbreak\ttab"),
                                 QStringLiteral("ünï ☃ 𝄞"),
                                 QString(20000, QLatin1Char('x')),
                                 QStringLiteral("  padded  ")};
        for (const QString& value : values) {
            db().AddRecord(Table::Gone, {value, value, {}});
        }
        // Gone keeps the values in the order they were added, so the whole list can be compared at
        // once.
        const QList<Record> records = db().records(Table::Gone);
        QCOMPARE(urls(records), values);
        for (const Record& record : records) {
            QCOMPARE(record.keyWord, record.URL);
        }
    }

    void deleteRecordTakesTheFirstMatchOnly()
    {
        // "one" and "three" are the same address to a lookup. The deletion must take "one", the
        // earlier of the two, and leave the other with its keyword and spelling.
        addCurrent(QStringLiteral("http://a/"), QStringLiteral("one"));
        addCurrent(QStringLiteral("http://b/"), QStringLiteral("two"));
        addCurrent(QStringLiteral("HTTP://A/"), QStringLiteral("three"));

        QVERIFY(db().DeleteRecord(Field::URL, QStringLiteral("http://a/"), Table::Current));
        QList<Record> left = db().records(Table::Current);
        QCOMPARE(urls(left), (QStringList{QStringLiteral("http://b/"), QStringLiteral("HTTP://A/")}));
        QCOMPARE(left.last().keyWord, QStringLiteral("three"));

        QVERIFY(db().DeleteRecord(Field::keyWord, QStringLiteral("TWO"), Table::Current));
        QVERIFY(!db().DeleteRecord(Field::URL, QStringLiteral("http://b/"), Table::Current));
        // Current still holds a match for this address, so the failure shows that the search stays
        // within the table it is given.
        QVERIFY(!db().DeleteRecord(Field::URL, QStringLiteral("http://a/"), Table::Gone));
        QCOMPARE(urls(db().records(Table::Current)), QStringList{QStringLiteral("HTTP://A/")});
    }

    void addRecordAppendsInStoredOrder()
    {
        // "2" is deleted while it is last and "1" while it is first. In both cases the next record
        // must go to the end: a gap at the front that was filled again would give 4, 3 instead of
        // 3, 4.
        addCurrent(QStringLiteral("1"), QStringLiteral("k"));
        addCurrent(QStringLiteral("2"), QStringLiteral("k"));
        db().DeleteRecord(Field::URL, QStringLiteral("2"), Table::Current);
        addCurrent(QStringLiteral("3"), QStringLiteral("k"));
        db().DeleteRecord(Field::URL, QStringLiteral("1"), Table::Current);
        addCurrent(QStringLiteral("4"), QStringLiteral("k"));
        QCOMPARE(urls(db().records(Table::Current)), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    }

    void addRecordRefusesFieldsTheTableCannotHold()
    {
        // Current has no place for a count, and 40000 lies above 32767, the highest count Gone
        // accepts.
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().AddRecord(Table::Current, {QStringLiteral("u"), {}, 1}));
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().AddRecord(Table::Gone, {QStringLiteral("u"), {}, 40000}));
        // The refusal must come before anything is stored; a row written without its count would
        // show up here.
        QVERIFY(db().records(Table::Current).isEmpty());
        QVERIFY(db().records(Table::Gone).isEmpty());
    }

    void incrementChecksCountsFromTheStoredValue_data()
    {
        // An empty optional means that AddRecord() gets no count and the table's default of 0
        // applies, hence 1 after one increment.
        QTest::addColumn<std::optional<int>>("start");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("fails");

        QTest::newRow("table default") << std::optional<int>() << 1 << false;
        QTest::newRow("from one") << std::optional<int>(1) << 2 << false;
        QTest::newRow("negative") << std::optional<int>(-5) << -4 << false;
        // The limit itself can be reached, 32766 + 1 = 32767. The next row starts there, must
        // throw, and keeps 32767 instead of wrapping round to a negative number.
        QTest::newRow("up to the top") << std::optional<int>(32766) << 32767 << false;
        QTest::newRow("past 32767") << std::optional<int>(32767) << 32767 << true;
    }

    void incrementChecksCountsFromTheStoredValue()
    {
        QFETCH(std::optional<int>, start);
        QFETCH(int, after);
        QFETCH(bool, fails);

        db().AddRecord(Table::Gone, {QStringLiteral("http://x/"), QStringLiteral("k"), start});
        // A second match for the same lookup; its 7 must stay, since only the first one in stored
        // order is counted.
        db().AddRecord(Table::Gone, {QStringLiteral("HTTP://X/"), QStringLiteral("k"), 7});
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(
                StepFailure, db().IncrementChecks(Field::URL, QStringLiteral("http://x/"), Table::Gone));
        } else {
            db().IncrementChecks(Field::URL, QStringLiteral("http://x/"), Table::Gone);
        }
        QCOMPARE(checks(db().records(Table::Gone)), (QList<int>{after, 7}));

        // A fresh connection sees exactly what was saved.
        ResultsDatabase other;
        QVERIFY(other.open());
        // Read by another instance after the failing case too, so a half-done increment could not
        // hide in the first connection.
        QCOMPARE(checks(other.records(Table::Gone)), (QList<int>{after, 7}));
    }

    void incrementChecksWithoutAMatchChangesNothing()
    {
        db().AddRecord(Table::Gone, {QStringLiteral("http://x/"), QStringLiteral("k"), 3});
        // A missing record is no error: the call returns and the 3 stays.
        db().IncrementChecks(Field::URL, QStringLiteral("http://y/"), Table::Gone);
        QCOMPARE(checks(db().records(Table::Gone)), QList<int>{3});
        QVERIFY_THROWS_EXCEPTION(
            StepFailure, db().IncrementChecks(Field::URL, QStringLiteral("http://x/"), Table::Current));
    }

    void incrementChecksRefusesAValueThatIsNoNumber_data()
    {
        // The values are SQL literals, not plain strings: 'many' carries its own quotes, while
        // NULL and 2.5 go in bare.
        QTest::addColumn<QString>("stored");
        QTest::newRow("null") << "NULL";
        QTest::newRow("text") << "'many'";
        QTest::newRow("fraction") << "2.5";
        QTest::newRow("beyond 16 bits") << "70000";
    }

    void incrementChecksRefusesAValueThatIsNoNumber()
    {
        QFETCH(QString, stored);
        db().AddRecord(Table::Gone, {QStringLiteral("http://x/"), QStringLiteral("k"), {}});
        test::RawConnection raw(QStringLiteral("QVN.mdb"));
        // Set by raw SQL because AddRecord() takes whole numbers within the range. No WHERE is
        // needed, as Gone holds a single row.
        raw.exec(QStringLiteral("UPDATE Gone SET Checks = %1").arg(stored));
        // quote() returns the value written as an SQL literal, so NULL, text and numbers stay
        // distinguishable and a silent conversion would be noticed.
        const QVariant before = raw.value(QStringLiteral("SELECT quote(Checks) FROM Gone"));

        QVERIFY_THROWS_EXCEPTION(StepFailure,
                                 db().IncrementChecks(Field::URL, QStringLiteral("http://x/"), Table::Gone));
        QCOMPARE(raw.value(QStringLiteral("SELECT quote(Checks) FROM Gone")), before);
    }

    // The keyword must match as a whole, in either letter case: "ACME" counts, while "acme corp"
    // does not although it begins the same way.
    void keywordRecordsVisitsOnlyTheKeywordInStoredOrder()
    {
        addCurrent(QStringLiteral("http://1/"), QStringLiteral("acme"));
        addCurrent(QStringLiteral("http://2/"), QStringLiteral("other"));
        addCurrent(QStringLiteral("http://3/"), QStringLiteral("ACME"));
        addCurrent(QStringLiteral("http://4/"), QStringLiteral("acme corp"));

        QStringList seen;
        db().KeywordRecords(Table::Current, QStringLiteral("Acme"), [&](const Record& r) { seen << r.URL; });
        QCOMPARE(seen, (QStringList{QStringLiteral("http://1/"), QStringLiteral("http://3/")}));

        seen.clear();
        db().KeywordRecords(Table::Current, QStringLiteral("none"), [&](const Record& r) { seen << r.URL; });
        // Gone is empty and "none" is no stored keyword; in both cases the callback is not called,
        // and neither is an error.
        db().KeywordRecords(Table::Gone, QStringLiteral("acme"), [&](const Record& r) { seen << r.URL; });
        QVERIFY(seen.isEmpty());
    }

    // The absence walk: every visited record leaves Current for Gone.
    void deletingTheVisitedRecordSkipsNothing()
    {
        for (int i = 1; i <= 5; ++i) {
            addCurrent(QStringLiteral("http://%1/").arg(i), QStringLiteral("k"));
        }
        // Has another keyword, so the walk must pass it by and it is the one record left in
        // Current.
        addCurrent(QStringLiteral("http://keep/"), QStringLiteral("other"));

        QStringList seen;
        // The callback removes the very row it was handed and writes to the other table while the
        // walk is still going on. A walk that stepped by position would jump over the record that
        // moved up, visiting 1, 3 and 5 out of five.
        db().KeywordRecords(Table::Current, QStringLiteral("k"), [&](const Record& record) {
            seen << record.URL;
            // Inside a lambda QVERIFY returns from the lambda alone: the failure is recorded, but
            // the walk goes on to the next record.
            QVERIFY(db().DeleteRecord(Field::URL, record.URL, Table::Current));
            if (!db().RecordExists(Field::URL, record.URL, Table::Gone)) {
                db().AddRecord(Table::Gone, {record.URL, record.keyWord, {}});
            }
        });
        QCOMPARE(seen.size(), 5);
        QCOMPARE(urls(db().records(Table::Current)), QStringList{QStringLiteral("http://keep/")});
        // Each record is moved when it is visited, so Gone holds them in visiting order, with the
        // default count of 0.
        QCOMPARE(urls(db().records(Table::Gone)), seen);
        QCOMPARE(checks(db().records(Table::Gone)), (QList<int>{0, 0, 0, 0, 0}));
    }

    void recordsChangedDuringTheWalkAreSeenAsTheyAre()
    {
        addCurrent(QStringLiteral("http://1/"), QStringLiteral("k"));
        addCurrent(QStringLiteral("http://2/"), QStringLiteral("k"));
        addCurrent(QStringLiteral("http://3/"), QStringLiteral("k"));

        QStringList seen;
        db().KeywordRecords(Table::Current, QStringLiteral("k"), [&](const Record& record) {
            seen << record.URL;
            if (record.URL == QStringLiteral("http://1/")) {
                db().DeleteRecord(Field::URL, QStringLiteral("http://2/"), Table::Current);
            }
            addCurrent(record.URL + QStringLiteral("again"), QStringLiteral("k")); // lies past the walk's end
        });
        QCOMPARE(seen, (QStringList{QStringLiteral("http://1/"), QStringLiteral("http://3/")}));
    }

    void clearTablesEmptiesBoth_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many") << 500;
    }

    void clearTablesEmptiesBoth()
    {
        QFETCH(int, size);
        for (int i = 0; i < size; ++i) {
            db().AddRecord(Table::Gone, {QStringLiteral("http://%1/").arg(i), QStringLiteral("k"), {}});
        }
        // Gives Current a record even in the "empty" case, so clearing has to cope with one table
        // that is filled and one that is not.
        addCurrent(QStringLiteral("http://current/"), QStringLiteral("k"));
        db().ClearTables();
        QVERIFY(db().records(Table::Gone).isEmpty());
        QVERIFY(db().records(Table::Current).isEmpty());
        QVERIFY(!db().RecordExists(Field::URL, QStringLiteral("http://0/"), Table::Gone));
    }

    void everyInstanceHasItsOwnConnection()
    {
        // The instance opened by init() is already counted here, so the comparisons below use the
        // difference and not a fixed number.
        const qsizetype before = QSqlDatabase::connectionNames().size();
        {
            ResultsDatabase first;
            ResultsDatabase second;
            QVERIFY(first.open());
            QVERIFY(second.open());
            first.AddRecord(Table::Current, {QStringLiteral("http://a/"), QStringLiteral("k"), {}});
            QVERIFY(second.RecordExists(Field::URL, QStringLiteral("http://a/"), Table::Current));
            // Closing one instance must drop its own connection and leave the other usable. Two
            // were added, so one more than before remains.
            first.close();
            QVERIFY(!first.isOpen());
            QVERIFY(second.RecordExists(Field::URL, QStringLiteral("http://a/"), Table::Current));
            QCOMPARE(QSqlDatabase::connectionNames().size(), before + 1);
        }
        // At the end of the block the destructors run for a closed and an open instance; both must
        // leave no connection name behind.
        QCOMPARE(QSqlDatabase::connectionNames().size(), before);
    }

    void everyOperationFailsWhenNotOpen()
    {
        // Closing by hand leaves the object alive, so its methods can still be called and have to
        // refuse. cleanup() later destroys an instance that is already closed.
        db().close();
        QVERIFY(!db().isOpen());
        const QString url = QStringLiteral("http://a/");
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().RecordExists(Field::URL, url, Table::Current));
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().DeleteRecord(Field::URL, url, Table::Current));
        // Uses Gone because Current refuses counting even on an open database, which would hide
        // the reason tested here.
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().IncrementChecks(Field::URL, url, Table::Gone));
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().AddRecord(Table::Current, {url, url, {}}));
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().KeywordRecords(Table::Current, url, [](const Record&) {}));
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().ClearTables());
        QVERIFY_THROWS_EXCEPTION(StepFailure, db().records(Table::Current));
        // The throw itself is required a few lines above; this second call is there to look at the
        // kind of failure, which the macro does not hand out.
        try {
            db().ClearTables();
        } catch (const StepFailure& failure) {
            QCOMPARE(failure.kind(), FailureKind::Database);
        }
    }
};

// Uses a QCoreApplication, so no display is needed. The .moc file is included because the test
// class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(ResultsDatabaseTest)
#include "ResultsDatabaseTest.moc"
