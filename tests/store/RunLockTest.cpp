#include "store/RunLock.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

using namespace qv;

// Two locks in one process exclude each other as two processes do: each
// opens the lock file anew, and flock() locks an open file, not a process.
class RunLockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondRunFindsTheFolderHeld_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("namesHolder"); // the holder could write its process id
        QTest::newRow("fresh folder") << "fresh" << true;
        QTest::newRow("lock file is a folder") << "lock folder" << false;
        QTest::newRow("database linked into another folder") << "linked" << true;
    }

    void aSecondRunFindsTheFolderHeld()
    {
        QFETCH(QString, layout);
        QFETCH(bool, namesHolder);
        test::TestFolders folders;
        const QString shared = folders.dataHome() + QStringLiteral("/QVN.mdb");
        QString database = folders.work() + QStringLiteral("/QVN.mdb");
        if (layout == "lock folder") {
            QVERIFY(QDir().mkdir(database + QStringLiteral(".lock")));
        } else if (layout == "linked") {
            QFile real(shared);
            QVERIFY(real.open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(shared, database));
        }
        // The run in the other folder uses the database's real file.
        const QString other = layout == "linked" ? shared : database;

        auto first = std::make_unique<RunLock>(database);
        QVERIFY(first->acquired());
        QVERIFY(!first->heldElsewhere());
        QCOMPARE(first->failure(), QString());
        if (layout == "linked") {
            QCOMPARE(first->lockPath(), shared + QStringLiteral(".lock"));
        }
        {
            const RunLock second(other);
            QVERIFY(!second.acquired());
            QVERIFY(second.heldElsewhere());
            QCOMPARE(second.holderProcessId(), namesHolder ? qint64(::getpid()) : qint64(0));
        }
        first.reset();
        const RunLock third(other);
        QVERIFY(third.acquired());
    }

    // A holder that could not write its id leaves the id of an earlier run;
    // a process that does not exist is not named.
    void aStaleProcessIdIsNotNamed()
    {
        test::TestFolders folders;
        const QString database = folders.work() + QStringLiteral("/QVN.mdb");
        {
            QFile lockFile(database + QStringLiteral(".lock"));
            QVERIFY(lockFile.open(QIODevice::WriteOnly));
            lockFile.write("999999999\n"); // above any pid_max
        }
        const int holder =
            ::open(QFile::encodeName(database + QStringLiteral(".lock")).constData(), O_RDONLY);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        const RunLock second(database);
        ::close(holder);
        QVERIFY(second.heldElsewhere());
        QCOMPARE(second.holderProcessId(), qint64(0));
    }

    // A lock file that cannot be opened at all is no lock: the run is told why.
    void aLockThatCannotBeOpenedSaysWhy()
    {
        test::TestFolders folders;
        const RunLock lock(folders.work() + QStringLiteral("/missing/QVN.mdb"));
        QVERIFY(!lock.acquired());
        QVERIFY(!lock.heldElsewhere());
        QCOMPARE(lock.failure(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
};

QTEST_GUILESS_MAIN(RunLockTest)
#include "RunLockTest.moc"
