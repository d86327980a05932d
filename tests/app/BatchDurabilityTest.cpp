#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/KeywordSetup.h"
#include "support/TestFolders.h"
#include "support/loopback/LoopbackWeb.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <map>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int PageCount = 30;

QString pagePath(int page)
{
    return QStringLiteral("/p%1.html").arg(page);
}

// What another program finds in the file at one moment.
struct Look
{
    QStringList current;   // URL of every Current record, in stored order
    bool writable = false; // it could take the write lock at once
    QString error;
    QString errorCode; // SQLite's extended result code
};

// SQLite's refusal of a read-only connection that finds a journal it takes
// for hot (SQLITE_READONLY_ROLLBACK).
const QString JournalTakenForHot = QStringLiteral("776");

Look lookOnce(const QString& path, bool probeWriteLock)
{
    static std::atomic<int> next{0};
    const QString name = QStringLiteral("other-program-%1").arg(next++);
    Look look;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Only the probe may write; a plain look never creates the file. A
        // commit to a rollback journal holds readers off until its syncs are
        // done, seconds on a busy disk: a plain look waits for it, while the
        // probe, which must find the lock free, does not wait at all.
        db.setConnectOptions(probeWriteLock
                                 ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=0")
                                 : QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000;QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            look.error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT URL FROM Current ORDER BY rowid"))) {
                look.error = q.lastError().text();
                look.errorCode = q.lastError().nativeErrorCode();
            }
            while (q.next()) {
                look.current << q.value(0).toString();
            }
            q.finish();
            if (probeWriteLock) {
                look.writable = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                q.exec(QStringLiteral("ROLLBACK"));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return look;
}

// Reads the file as another program would, with a connection of its own on
// the calling thread. With `probeWriteLock`, also tries to take the write
// lock without waiting, and lets it go again.
//
// A plain look may not write, so it cannot settle whether a journal is hot:
// when the writer rolls a transaction back (which deletes its journal under
// the reserved lock alone) between SQLite's seeing the journal and opening
// it, SQLite takes the journal for hot and refuses the read-only connection,
// where one that may write would take the exclusive lock and find no journal.
// Such a refusal is looked at again; a journal that is really hot is still
// there and refuses every look.
Look lookAt(const QString& path, bool probeWriteLock)
{
    Look look = lookOnce(path, probeWriteLock);
    for (int again = 0; again < 50 && look.errorCode == JournalTakenForHot; ++again) {
        QThread::msleep(10);
        look = lookOnce(path, probeWriteLock);
    }
    return look;
}

QStringList firstPages(const LoopbackWeb& web, int count)
{
    QStringList urls;
    for (int i = 0; i < count; ++i) {
        urls << web.url(pagePath(i));
    }
    return urls;
}

} // namespace

// What the results database promises while a headless run searches, checked
// from another program: every change of a page is committed before the next
// page is fetched, and survives the run being killed there.
class BatchDurabilityTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<LoopbackWeb> m_web;
    std::atomic<qint64> m_child{0};
    std::atomic<int> m_killAt{-1};
    QMutex m_mutex;
    std::map<int, Look> m_looks; // by the page whose request was seen

    QString database() const { return m_folders->work() + QStringLiteral("/QVN.mdb"); }

    // Before the web answers a page, the searching process waits for it:
    // what the file holds then is what it holds whenever that page is fetched.
    void observe(const QString& path)
    {
        for (int page = 0; page < PageCount; ++page) {
            if (path != pagePath(page)) {
                continue;
            }
            const Look look = lookAt(database(), true);
            {
                QMutexLocker lock(&m_mutex);
                m_looks[page] = look;
            }
            if (page == m_killAt.load() && m_child.load() > 0) {
                ::kill(static_cast<pid_t>(m_child.load()), SIGKILL);
                QThread::msleep(200); // the answer must not reach it
            }
        }
    }

    // Runs the program; returns its exit code, or -1 when it did not exit.
    int runBatch(QString* errorOutput = nullptr)
    {
        QProcess process;
        startBatch(process, QStringLiteral(QUORVANE_BINARY), m_folders->work());
        if (!process.waitForStarted()) {
            return -2;
        }
        m_child = process.processId();
        const ChildOutcome outcome = awaitChild(process);
        m_child = 0;
        if (errorOutput) {
            *errorOutput = outcome.errorOutput;
        }
        return outcome.exitCode;
    }

    // A file made by another program, with a rollback journal.
    void createRollbackJournalFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
            db.setDatabaseName(database());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Current (URL TEXT, keyWord TEXT)")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Gone (URL TEXT, keyWord TEXT, Checks INTEGER)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    }

    void prepare(const QString& journal)
    {
        if (journal == QStringLiteral("rollback journal")) {
            createRollbackJournalFile();
        }
        serveAcmePages(*m_web, PageCount);
        QVERIFY(storeAcmeSetup(m_web->host()));
    }

    // The file of our own and one of another program; with kill -9 at the
    // first, second, a middle and the last page.
    static void journals_data(bool withKill)
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("killAt");
        for (const char* journal : {"write-ahead log", "rollback journal"}) {
            if (!withKill) {
                QTest::newRow(journal) << QString::fromLatin1(journal) << -1;
                continue;
            }
            for (const int page : {0, 1, 17, PageCount - 1}) {
                QTest::addRow("%s, killed at page %d", journal, page) << QString::fromLatin1(journal) << page;
            }
        }
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<LoopbackWeb>();
        m_web->setRequestObserver([this](const QString& path) { observe(path); });
        QVERIFY(m_web->startInThread());
        m_killAt = -1;
        m_looks.clear();
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    void everyPageIsCommittedBeforeTheNext_data() { journals_data(false); }

    // While the next page is fetched, another program sees every earlier page
    // stored, and can take the write lock; a reader polling all through the
    // search never fails, never sees the count go down and only ever sees the
    // first pages, in order.
    void everyPageIsCommittedBeforeTheNext()
    {
        QFETCH(QString, journal);
        prepare(journal);

        std::atomic<bool> searching{true};
        QStringList readerProblems;
        int reads = 0;
        std::unique_ptr<QThread> reader(QThread::create([&] {
            qsizetype seen = -1; // nothing read yet: the file and its tables may not be there
            while (searching.load()) {
                const Look look = lookAt(database(), false);
                if (!look.error.isEmpty()) {
                    if (seen >= 0) {
                        readerProblems
                            << look.error + QStringLiteral(" (") + look.errorCode + QLatin1Char(')');
                    }
                    continue;
                }
                ++reads;
                if (look.current.size() < seen) {
                    readerProblems
                        << QStringLiteral("count went down from %1 to %2").arg(seen).arg(look.current.size());
                } else if (look.current != firstPages(*m_web, int(look.current.size()))) {
                    readerProblems << QStringLiteral("not the first pages in order: ") +
                                          look.current.join(QLatin1Char(' '));
                }
                seen = qMax(seen, look.current.size());
            }
        }));
        reader->start();
        QString errorOutput;
        const int exitCode = runBatch(&errorOutput);
        searching = false;
        reader->wait();

        QCOMPARE(exitCode, 0);
        QVERIFY2(errorOutput.contains(QStringLiteral("New This Time: %1,").arg(PageCount)),
                 qPrintable(errorOutput.right(300)));
        QVERIFY2(readerProblems.isEmpty(), qPrintable(readerProblems.join(QLatin1Char('\n'))));
        QVERIFY(reads > 0);
        QMutexLocker lock(&m_mutex);
        QCOMPARE(int(m_looks.size()), PageCount);
        for (const auto& [page, look] : m_looks) {
            QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
            QCOMPARE(look.current, firstPages(*m_web, page));
            QVERIFY2(look.writable, qPrintable(QStringLiteral("write lock held at page %1").arg(page)));
        }
        QCOMPARE(lookAt(database(), false).current, firstPages(*m_web, PageCount));
    }

    void killedMidSearchKeepsEveryEarlierPage_data() { journals_data(true); }

    // kill -9 while a page is being fetched: the file is whole and holds
    // exactly the pages before it; the next run finds those Still There.
    void killedMidSearchKeepsEveryEarlierPage()
    {
        QFETCH(QString, journal);
        QFETCH(int, killAt);
        prepare(journal);
        m_killAt = killAt;

        QCOMPARE(runBatch(), -1); // crashed: no exit status of its own
        m_killAt = -1;

        const QStringList kept = firstPages(*m_web, killAt);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(database());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QCOMPARE(lookAt(database(), false).current, kept);

        QString errorOutput;
        QCOMPARE(runBatch(&errorOutput), 0);
        QVERIFY2(
            errorOutput.contains(QStringLiteral("New This Time: %1, Still There: %2, Gone: 0, Returned: 0")
                                     .arg(PageCount - killAt)
                                     .arg(killAt)),
            qPrintable(errorOutput.right(300)));
        const QStringList after = lookAt(database(), false).current;
        QCOMPARE(after.mid(0, killAt), kept);
        QCOMPARE(int(after.size()), PageCount);
    }
};

QTEST_GUILESS_MAIN(BatchDurabilityTest)
#include "BatchDurabilityTest.moc"
