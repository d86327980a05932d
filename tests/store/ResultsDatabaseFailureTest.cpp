/*
 * Brings a results database into trouble and checks what is left afterwards. The first tests use
 * files that are damaged, missing, write-protected or unwritable for the engine: operations must
 * fail with a StepFailure and the bytes on disk must stay the same. The later ones open a
 * RawConnection on the same file, which takes locks, adds triggers and reads what has really been
 * committed. With it they check how long a lock is waited for, and what a OneCommit keeps or loses
 * when an operation inside it fails.
 */
#include "core/StepFailure.h"
#include "store/RawConnection.h"
#include "store/ResultsDatabase.h"
#include "support/RootSetups.h"
#include "support/SmallDisk.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>

using namespace qv;

namespace {

// Tests call open() without a path and then look at this file, so the name has to match the one
// that open() uses by default. It is relative and so depends on the current folder.
const QString FileName = QStringLiteral("QVN.mdb");

// Runs every operation and counts those that failed as a Database step
// failure; anything else thrown escapes and fails the test.
int failingOperations(ResultsDatabase& database)
{
    int failed = 0;
    // A StepFailure of another kind is caught but not counted, so it shows up as a total that is
    // too low.
    auto attempt = [&](auto&& operation) {
        try {
            operation();
        } catch (const StepFailure& failure) {
            if (failure.kind() == FailureKind::Database) {
                ++failed;
            }
        }
    };
    // There are seven attempts below, and callers compare the result with 7. Adding or removing
    // one means changing those numbers too.
    const QString url = QStringLiteral("http://a/");
    attempt([&] { database.RecordExists(Field::URL, url, Table::Current); });
    attempt([&] { database.DeleteRecord(Field::URL, url, Table::Current); });
    attempt([&] { database.IncrementChecks(Field::URL, url, Table::Gone); });
    attempt([&] { database.AddRecord(Table::Gone, {url, url, {}}); });
    attempt([&] { database.KeywordRecords(Table::Current, url, [](const Record&) {}); });
    attempt([&] { database.ClearTables(); });
    attempt([&] { database.records(Table::Current); });
    return failed;
}

// Opening with WriteOnly empties an existing file first, so afterwards it holds just these bytes.
// An empty array gives a file of size zero.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives the bytes of a real database with one record, for a test to damage. It is called from a
// _data function, which Qt Test runs before init, so the model file is made outside the folders of
// a test and is removed here again.
QByteArray validDatabaseBytes()
{
    {
        // The block closes the database before its file is read. Until then, changes may still be
        // in a log beside the file.
        ResultsDatabase database;
        if (!database.open(QStringLiteral("model.mdb"))) {
            // QVERIFY cannot be used in a function that returns a value. The empty array makes the
            // caller's check of the size fail instead.
            return {};
        }
        database.AddRecord(Table::Current, {QStringLiteral("http://a/"), QStringLiteral("k"), {}});
    }
    const QByteArray bytes = test::fileBytes(QStringLiteral("model.mdb"));
    QFile::remove(QStringLiteral("model.mdb"));
    return bytes;
}

} // namespace

class ResultsDatabaseFailureTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestFolders> m_folders;

private Q_SLOTS:
    void init() { m_folders = std::make_unique<test::TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    void aFileThatIsNoDatabaseIsLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QByteArray garbage;
        // A fixed pattern, so each run tests the same bytes. It begins 0, 138, 25, which is not
        // how an SQLite file starts.
        for (int i = 0; i < 5000; ++i) {
            garbage.append(static_cast<char>((i * 7919) % 251));
        }
        QTest::newRow("garbage bytes") << garbage;
        QTest::newRow("short text") << QByteArray("Current;Gone\n");
        QByteArray damaged = validDatabaseBytes();
        // Makes sure that there is something beyond the header to damage, and catches the empty
        // array of a model that could not be made.
        QVERIFY(damaged.size() > 200);
        // The header of an SQLite file is its first 100 bytes. Keeping it lets the file pass for a
        // database until the pages behind it are read.
        for (qsizetype i = 100; i < damaged.size(); ++i) {
            damaged[i] = static_cast<char>(0xA5);
        }
        QTest::newRow("sqlite header, damaged pages") << damaged;
    }

    void aFileThatIsNoDatabaseIsLeftUntouched()
    {
        QFETCH(QByteArray, bytes);
        writeFile(FileName, bytes);

        ResultsDatabase database;
        QVERIFY(!database.open());
        QVERIFY(!database.isOpen());
        QVERIFY(!database.openError().isEmpty());
        QCOMPARE(failingOperations(database), 7);
        // Closing comes before the comparison, so that anything written on closing would be
        // noticed. The listing after it shows that no journal or log was left beside the file.
        database.close();
        QCOMPARE(test::fileBytes(FileName), bytes);
        QVERIFY(QDir().entryList(QDir::Files) == QStringList{FileName});
    }

    void aFolderInPlaceOfTheFileFails()
    {
        QVERIFY(QDir().mkdir(FileName));
        ResultsDatabase database;
        QVERIFY(!database.open());
        QVERIFY(!database.openError().isEmpty());
        QCOMPARE(failingOperations(database), 7);
        // The failed open must not have removed the folder or put a file in its place.
        QVERIFY(QFileInfo(FileName).isDir());
    }

    void aMissingFolderFails()
    {
        ResultsDatabase database;
        // SQLite creates a missing file but not missing folders. The open has to fail and not
        // build the path itself.
        QVERIFY(!database.open(QStringLiteral("no/such/folder/QVN.mdb")));
        QCOMPARE(failingOperations(database), 7);
    }

    void aWriteProtectedFileIsReadButNeverChanged()
    {
        {
            // The records are written and the database closed before the write permission is taken
            // away, so the protected file is complete.
            ResultsDatabase database;
            QVERIFY(database.open());
            database.AddRecord(Table::Current, {QStringLiteral("http://a/"), QStringLiteral("k"), {}});
            database.AddRecord(Table::Gone, {QStringLiteral("http://g/"), QStringLiteral("k"), {}});
        }
        QVERIFY(QFile::setPermissions(FileName, QFile::ReadOwner | QFile::ReadUser));
        const QByteArray before = test::fileBytes(FileName);

        ResultsDatabase database;
        QVERIFY2(database.open(), qPrintable(database.openError()));
        // The record was stored with a small "a", so this also shows that lookups ignore letter
        // case. The callback below gets the address as it was stored.
        QVERIFY(database.RecordExists(Field::URL, QStringLiteral("http://A/"), Table::Current));
        QStringList seen;
        database.KeywordRecords(Table::Current, QStringLiteral("k"), [&](const Record& r) { seen << r.URL; });
        QCOMPARE(seen, QStringList{QStringLiteral("http://a/")});

        QVERIFY_THROWS_EXCEPTION(
            StepFailure, database.DeleteRecord(Field::URL, QStringLiteral("http://a/"), Table::Current));
        QVERIFY_THROWS_EXCEPTION(
            StepFailure, database.IncrementChecks(Field::URL, QStringLiteral("http://g/"), Table::Gone));
        QVERIFY_THROWS_EXCEPTION(StepFailure,
                                 database.AddRecord(Table::Current, {QStringLiteral("x"), {}, {}}));
        QVERIFY_THROWS_EXCEPTION(StepFailure, database.ClearTables());
        // None of the four refused changes left a trace: Current still has its one record, and the
        // Checks of the Gone record, saved without a value, still reads 0.
        QCOMPARE(database.records(Table::Current).size(), 1);
        QCOMPARE(database.records(Table::Gone).first().Checks, 0);
        database.close();
        QCOMPARE(test::fileBytes(FileName), before);
    }

    void aFileTheEngineCannotWriteIsOpenedForReading_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("writeAheadLog");
        // The two "immutable folder" rows differ in the journal the file uses. In such a folder no
        // new file can be created, so one row lacks the rollback journal and the other the
        // write-ahead log.
        QTest::newRow("unchangeable file") << "immutable file" << true;
        QTest::newRow("folder without room for the journal") << "immutable folder" << false;
        QTest::newRow("folder without room for the log") << "immutable folder" << true;
        QTest::newRow("read-only mount") << "read-only mount" << true;
    }

    // Files whose mode allows writing but which the engine cannot write are
    // opened for reading: lookups work, every change fails, the file is left
    // as it was, and the engine's reason is kept.
    void aFileTheEngineCannotWriteIsOpenedForReading()
    {
        QFETCH(QString, setup);
        QFETCH(bool, writeAheadLog);
        if (!test::runsAsRoot()) {
            QSKIP("only root can mark files unchangeable or mount a file system");
        }
        const QString folder = m_folders->work() + QStringLiteral("/history");
        QVERIFY(QDir().mkpath(folder));
        // Declared before the mark, and so destroyed after it. Both are gone before cleanup drops
        // the folders.
        std::unique_ptr<test::SmallDisk> mount;
        if (setup == "read-only mount") {
            mount = std::make_unique<test::SmallDisk>(folder, 1024 * 1024);
            if (!mount->mounted()) {
                QSKIP("a memory file system cannot be mounted here");
            }
        }
        const QString path = folder + QStringLiteral("/QVN.mdb");
        {
            ResultsDatabase database;
            QVERIFY(database.open(path));
            database.AddRecord(Table::Current, {QStringLiteral("http://a/"), QStringLiteral("k"), {}});
        }
        if (!writeAheadLog) {
            // Leaving the write-ahead log changes the header of the file, so this must happen
            // before the bytes are remembered. The connection is a temporary and closes at the end
            // of the statement.
            test::RawConnection(path).exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        const QByteArray before = test::fileBytes(path);
        std::unique_ptr<test::ImmutableMark> mark;
        if (setup == "immutable file" || setup == "immutable folder") {
            // Marking the file stops changes to the file itself. Marking the folder leaves the
            // file alone but stops new files beside it.
            mark = std::make_unique<test::ImmutableMark>(setup == "immutable file" ? path : folder);
            if (!mark->isSet()) {
                QSKIP("chattr +i is not possible on this file system");
            }
        } else {
            // Only the "read-only mount" row comes here, so the mount was created above.
            QVERIFY(mount->makeReadOnly());
        }
        // The permissions still promise that the file can be written. The database can therefore
        // learn the truth only by trying, not by looking at the mode.
        QVERIFY(QFileInfo(path).permissions() & QFile::WriteOwner);

        {
            ResultsDatabase database;
            QVERIFY2(database.open(path), qPrintable(database.openError()));
            QVERIFY(database.isReadOnly());
            QVERIFY(!database.readOnlyReason().isEmpty());
            QVERIFY(database.RecordExists(Field::URL, QStringLiteral("http://a/"), Table::Current));
            QVERIFY_THROWS_EXCEPTION(
                StepFailure, database.AddRecord(Table::Current, {QStringLiteral("http://b/"), {}, {}}));
            QCOMPARE(database.records(Table::Current).size(), 1);
        }
        // Compared after the block has closed the database, so that closing is covered too.
        QCOMPARE(test::fileBytes(path), before);
    }

    void aWriteProtectedFileWithoutTablesDoesNotOpen()
    {
        // To SQLite an empty file is a valid database without tables. The tables would have to be
        // created first, which the missing write permission prevents, so open must fail and the
        // size stay 0.
        writeFile(FileName, QByteArray());
        QVERIFY(QFile::setPermissions(FileName, QFile::ReadOwner | QFile::ReadUser));
        ResultsDatabase database;
        QVERIFY(!database.open());
        QCOMPARE(failingOperations(database), 7);
        QCOMPARE(QFileInfo(FileName).size(), 0);
    }

    // Another program holding a write transaction: every operation waits for
    // the busy time-out, then fails; once the lock is gone all works again.
    void aLockedFileFailsCleanlyAfterTheBusyTimeout()
    {
        ResultsDatabase database;
        QVERIFY(database.open());
        database.AddRecord(Table::Current, {QStringLiteral("http://a/"), QStringLiteral("k"), {}});

        test::RawConnection other(FileName);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        other.exec(QStringLiteral("INSERT INTO Current (URL, keyWord) VALUES ('http://b/', 'k')"));

        QElapsedTimer clock;
        clock.start();
        // Even a lookup has to wait for the other program and then give up.
        QVERIFY_THROWS_EXCEPTION(
            StepFailure, database.RecordExists(Field::URL, QStringLiteral("http://a/"), Table::Current));
        // The lower bound shows that the operation waited and did not fail at once, the upper one
        // that it does not wait without end.
        QVERIFY(clock.elapsed() >= 1500);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY_THROWS_EXCEPTION(StepFailure,
                                 database.AddRecord(Table::Current, {QStringLiteral("http://c/"), {}, {}}));

        // A database that is opened while the lock is held must report failure too.
        ResultsDatabase late;
        QVERIFY(!late.open());

        other.exec(QStringLiteral("ROLLBACK"));
        QVERIFY(database.RecordExists(Field::URL, QStringLiteral("http://a/"), Table::Current));
        database.AddRecord(Table::Current, {QStringLiteral("http://c/"), QStringLiteral("k"), {}});
        QCOMPARE(database.records(Table::Current).size(), 2);
    }

    void aShortLockIsWaitedFor()
    {
        ResultsDatabase database;
        QVERIFY(database.open());
        const QString path = QFileInfo(FileName).absoluteFilePath();

        QSemaphore locked;
        // The connection is made inside the thread because Qt allows an SQL connection to be used
        // only in the thread that created it.
        std::unique_ptr<QThread> holder(QThread::create([&] {
            test::RawConnection other(path);
            other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            other.exec(QStringLiteral("INSERT INTO Gone (URL, keyWord) VALUES ('http://held/', 'k')"));
            // Released only once the write lock is held, so the add in the main thread is sure to
            // meet it. The 300 ms are well below the 1500 ms that the test before this one
            // requires as a wait.
            locked.release();
            QThread::msleep(300);
            other.exec(QStringLiteral("COMMIT"));
        }));
        holder->start();
        locked.acquire();
        database.AddRecord(Table::Current, {QStringLiteral("http://a/"), QStringLiteral("k"), {}});
        // The thread must have finished before its QThread object is destroyed. Both records are
        // then there, as the add went through after the COMMIT.
        QVERIFY(holder->wait(10000));
        QCOMPARE(database.records(Table::Current).size(), 1);
        QCOMPARE(database.records(Table::Gone).size(), 1);
    }

    // The lookups and changes of one page share one transaction: another
    // program sees none of them and cannot write until the commit, then sees
    // them all and can write again.
    void oneCommitIsSeenWhenCommitted()
    {
        ResultsDatabase database;
        QVERIFY(database.open());
        database.AddRecord(Table::Gone, {QStringLiteral("http://g/"), QStringLiteral("k"), 3});
        test::RawConnection other(FileName);
        {
            ResultsDatabase::OneCommit page(database);
            // The transaction starts with a lookup that finds nothing. The same address must be
            // found after the add, so the first answer must not be reused.
            QVERIFY(!database.RecordExists(Field::URL, QStringLiteral("http://a/"), Table::Current));
            database.AddRecord(Table::Current, {QStringLiteral("http://a/"), QStringLiteral("k"), {}});
            database.IncrementChecks(Field::URL, QStringLiteral("http://g/"), Table::Gone);
            QVERIFY(database.RecordExists(Field::URL, QStringLiteral("http://A/"), Table::Current));
            // The other connection still sees the last committed state: no record in Current and
            // the 3 that Checks started with.
            QCOMPARE(other.value(QStringLiteral("SELECT count(*) FROM Current")).toInt(), 0);
            QCOMPARE(other.value(QStringLiteral("SELECT Checks FROM Gone")).toInt(), 3);
            // BEGIN IMMEDIATE asks for the write lock at once. It is refused here because the page
            // holds that lock, and granted after the commit.
            QVERIFY(!other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
            page.commit();
            QCOMPARE(other.value(QStringLiteral("SELECT count(*) FROM Current")).toInt(), 1);
            QCOMPARE(other.value(QStringLiteral("SELECT Checks FROM Gone")).toInt(), 4);
            QVERIFY(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
            other.exec(QStringLiteral("INSERT INTO Current (URL, keyWord) VALUES ('http://b/', 'k')"));
            other.exec(QStringLiteral("COMMIT"));
            // After the commit, operations are on their own again.
            database.AddRecord(Table::Current, {QStringLiteral("http://c/"), QStringLiteral("k"), {}});
            QCOMPARE(other.value(QStringLiteral("SELECT count(*) FROM Current")).toInt(), 3);
        }
        // The page object has ended by now. The database must still work and must find the record
        // written by the other program.
        QVERIFY(database.RecordExists(Field::URL, QStringLiteral("http://b/"), Table::Current));
    }

    void aFailureInsideOneCommitUndoesThatOperationAlone_data()
    {
        QTest::addColumn<QString>("failing");
        // The record starts at 32767, so a single increment would make it 32768.
        QTest::newRow("Checks would pass 32767") << "increment";
        QTest::newRow("Checks given for Current") << "add";
        // Gone is emptied first, then Current refuses: Gone must come back.
        QTest::newRow("second table of ClearTables refused") << "clear";
    }

    void aFailureInsideOneCommitUndoesThatOperationAlone()
    {
        QFETCH(QString, failing);
        ResultsDatabase database;
        QVERIFY(database.open());
        database.AddRecord(Table::Gone, {QStringLiteral("http://full/"), QStringLiteral("k"), 32767});
        database.AddRecord(Table::Current, {QStringLiteral("http://old/"), QStringLiteral("k"), {}});
        test::RawConnection other(FileName);
        // ABORT undoes the refused statement but leaves the transaction open. The trigger is made
        // before the page starts, since the page would hold the write lock. It affects only
        // deletions from Current, so the adds below still work.
        other.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Current "
                                  "BEGIN SELECT RAISE(ABORT, 'kept'); END"));

        ResultsDatabase::OneCommit page(database);
        // One change before the failure and one after it. Both must survive the commit, which
        // itself must not throw.
        database.AddRecord(Table::Current, {QStringLiteral("http://before/"), QStringLiteral("k"), {}});
        if (failing == "increment") {
            QVERIFY_THROWS_EXCEPTION(
                StepFailure,
                database.IncrementChecks(Field::URL, QStringLiteral("http://full/"), Table::Gone));
        } else if (failing == "add") {
            QVERIFY_THROWS_EXCEPTION(
                StepFailure, database.AddRecord(Table::Current, {QStringLiteral("http://x/"), {}, 1}));
        } else {
            QVERIFY_THROWS_EXCEPTION(StepFailure, database.ClearTables());
        }
        database.AddRecord(Table::Gone, {QStringLiteral("http://after/"), QStringLiteral("k"), {}});
        page.commit();

        QCOMPARE(other.value(QStringLiteral("SELECT group_concat(URL, ' ') FROM Current")).toString(),
                 QStringLiteral("http://old/ http://before/"));
        QCOMPARE(other.value(QStringLiteral("SELECT group_concat(URL || '=' || Checks, ' ') FROM Gone"))
                     .toString(),
                 QStringLiteral("http://full/=32767 http://after/=0"));
    }

    // A failure after which SQLite undoes the whole transaction (here a
    // trigger of another program that says so): the commit says that changes
    // were lost, the lookups do not remember the undone ones, and what came
    // after the failure is saved.
    void whatSQLiteUndoesIsSaidAndForgotten()
    {
        ResultsDatabase database;
        QVERIFY(database.open());
        database.AddRecord(Table::Gone, {QStringLiteral("http://g/"), QStringLiteral("k"), {}});
        test::RawConnection other(FileName);
        // Unlike ABORT, ROLLBACK ends the whole transaction, including what was done before the
        // failing statement. The WHEN clause limits it to one address, so the later add to the
        // same table passes.
        other.exec(
            QStringLiteral("CREATE TRIGGER poison BEFORE INSERT ON Current WHEN NEW.URL = 'http://poison/' "
                           "BEGIN SELECT RAISE(ROLLBACK, 'undone'); END"));

        ResultsDatabase::OneCommit page(database);
        QVERIFY(database.DeleteRecord(Field::URL, QStringLiteral("http://g/"), Table::Gone));
        // Asked on purpose before the failure, so that an answer of "not there" has been given
        // that must not be repeated once the deletion is undone.
        QVERIFY(!database.RecordExists(Field::URL, QStringLiteral("http://g/"), Table::Gone));
        QVERIFY_THROWS_EXCEPTION(
            StepFailure, database.AddRecord(Table::Current, {QStringLiteral("http://poison/"), {}, {}}));
        // The deletion was rolled back with the transaction, so the record is there again.
        QVERIFY(database.RecordExists(Field::URL, QStringLiteral("http://g/"), Table::Gone));
        database.AddRecord(Table::Current, {QStringLiteral("http://later/"), QStringLiteral("k"), {}});
        QVERIFY_THROWS_EXCEPTION(StepFailure, page.commit());

        QCOMPARE(other.value(QStringLiteral("SELECT group_concat(URL, ' ') FROM Gone")).toString(),
                 QStringLiteral("http://g/"));
        QCOMPARE(other.value(QStringLiteral("SELECT group_concat(URL, ' ') FROM Current")).toString(),
                 QStringLiteral("http://later/"));
        // The page object still exists, but it must no longer hold the write lock after its commit
        // has thrown. The ROLLBACK only ends this probe.
        QVERIFY(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
        other.exec(QStringLiteral("ROLLBACK"));
    }
};

QTEST_GUILESS_MAIN(ResultsDatabaseFailureTest)
#include "ResultsDatabaseFailureTest.moc"
