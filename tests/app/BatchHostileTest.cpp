#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsStore.h"
#include "store/ResultsDatabase.h"
#include "support/ChildProcess.h"
#include "support/KeywordSetup.h"
#include "support/RootSetups.h"
#include "support/SmallDisk.h"
#include "support/StoredHistory.h"
#include "support/TestFolders.h"
#include "support/loopback/LoopbackWeb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

using Outcome = ChildOutcome;

Outcome finish(QProcess& process)
{
    return awaitChild(process);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs a statement on the file with a connection of its own; the first
// column of every row, as text.
QStringList query(const QString& path, const QString& statement)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(statement);
            while (q.next()) {
                rows << q.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return rows;
}

} // namespace

// The headless run against what goes wrong around it: stores it cannot use,
// engines that do not answer, signals, and runs side by side on one folder.
// Each case runs the real program as a child process.
class BatchHostileTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<LoopbackWeb> m_web;

    QString work(const QString& name) const { return m_folders->work() + QLatin1Char('/') + name; }
    QString reportPath() const { return m_folders->dataHome() + QStringLiteral("/Quorvane/results.html"); }
    QString settingsPath() const
    {
        return m_folders->configHome() + QStringLiteral("/Quorvane/Quorvane.conf");
    }

    void startBatch(QProcess& process)
    {
        qv::test::startBatch(process, QStringLiteral(QUORVANE_BINARY), m_folders->work());
        QVERIFY(process.waitForStarted());
    }

    Outcome runBatch()
    {
        QProcess process;
        startBatch(process);
        return finish(process);
    }

    void seedCurrent(const QStringList& urls)
    {
        QVERIFY(test::seedCurrent(work(QStringLiteral("QVN.mdb")), urls));
    }

    // Runs the program as the user nobody, to whom the test's folders are
    // given, all but the file that stays root's.
    Outcome runBatchAsNobody(const QString& rootsFile)
    {
        const QString root = QFileInfo(m_folders->work()).absolutePath();
        auto chown = [](const QStringList& arguments) {
            QProcess process;
            process.start(QStringLiteral("chown"), arguments);
            return process.waitForFinished() && process.exitCode() == 0;
        };
        if (!chown({QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), root}) ||
            !chown({QStringLiteral("root:root"), rootsFile})) {
            return {};
        }
        QProcess process;
        process.setWorkingDirectory(m_folders->work());
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups"), QStringLiteral(QUORVANE_BINARY),
                       QStringLiteral("--batch")});
        return finish(process);
    }

    static qsizetype linesContaining(const Outcome& outcome, const QString& text)
    {
        const QStringList lines = outcome.errorOutput.split(QLatin1Char('\n'));
        return std::count_if(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.contains(text); });
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<LoopbackWeb>();
        QVERIFY(m_web->startInThread());
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    void failuresAreSaid_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("write-protected QVN.mdb") << "read-only database" << 1 << "is write-protected";
        QTest::newRow("QVN.mdb of another program")
            << "foreign database" << 1 << "not a results database: the file holds other tables";
        QTest::newRow("QVN.mdb whose Gone has no Checks")
            << "other layout" << 1 << "not a results database: table Gone has no column Checks";
        QTest::newRow("report folder is a file") << "report folder" << 1 << "could not be written";
        QTest::newRow("no engine answers") << "no engine" << 3 << "No search engine answered at all";
        QTest::newRow("proxy port not a number") << "proxy port" << 3 << "could not be used: the proxy port";
        QTest::newRow("proxy answers with error pages")
            << "error pages" << 3 << "No search engine answered at all";
        QTest::newRow("settings file of binary garbage") << "garbage settings" << 0 << "it was moved to";
    }

    // Each damage is said in one line on standard error, with its exit
    // status, and what the user had is left as it was.
    void failuresAreSaid()
    {
        QFETCH(QString, damage);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString database = work(QStringLiteral("QVN.mdb"));
        const QString stored = m_web->url(QStringLiteral("/stored.html"));
        // Few pages: every database step that fails costs verification its pause.
        serveAcmePages(*m_web, 1);
        QVERIFY(storeAcmeSetup(
            damage == "no engine" ? QStringLiteral("127.0.0.1:%1").arg(LoopbackWeb::refusingPort())
                                  : m_web->host(),
            damage == "proxy port" || damage == "error pages" ? QStringLiteral("127.0.0.1") : QString(),
            damage == "proxy port"    ? QStringLiteral("eighty")
            : damage == "error pages" ? m_web->host().section(QLatin1Char(':'), 1)
                                      : QString()));
        if (damage == "error pages") {
            // Every request through the proxy is answered "404 Not Found".
            m_web->clearPages();
        }
        QByteArray untouched;
        if (damage == "read-only database" || damage == "no engine" || damage == "error pages") {
            seedCurrent({stored});
            QFile::setPermissions(database, damage == "read-only database"
                                                ? QFile::ReadOwner
                                                : QFile::ReadOwner | QFile::WriteOwner);
        } else if (damage == "foreign database") {
            query(database, QStringLiteral("CREATE TABLE Orders (id INTEGER, item TEXT)"));
        } else if (damage == "other layout") {
            query(database, QStringLiteral("CREATE TABLE Current (URL TEXT, keyWord TEXT)"));
            query(database, QStringLiteral("CREATE TABLE Gone (URL TEXT, keyWord TEXT)"));
        } else if (damage == "report folder") {
            writeFile(m_folders->dataHome() + QStringLiteral("/Quorvane"), "a file, not a folder");
        } else if (damage == "garbage settings") {
            QByteArray garbage(4096, '\0');
            for (int i = 0; i < garbage.size(); ++i) {
                garbage[i] = char((i * 7919) % 251);
            }
            writeFile(settingsPath(), garbage);
            untouched = garbage;
        }
        const QByteArray databaseBefore = fileBytes(database);

        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = runBatch();

        QCOMPARE(outcome.exitCode, exitCode);
        const QStringList lines = outcome.errorOutput.split(QLatin1Char('\n'));
        const auto said = std::count_if(lines.begin(), lines.end(),
                                        [&](const QString& line) { return line.contains(message); });
        QVERIFY2(said == 1, qPrintable(outcome.errorOutput.right(1500)));
        QVERIFY(lines.filter(QStringLiteral("Quorvane: ")).first().startsWith(QStringLiteral("Quorvane: ")));
        if (damage == "foreign database" || damage == "other layout" || damage == "read-only database") {
            QCOMPARE(fileBytes(database), databaseBefore);
        }
        if (damage == "no engine" || damage == "error pages") {
            // The stored page was not walked to Gone.
            QCOMPARE(query(database, QStringLiteral("SELECT URL FROM Current")), QStringList{stored});
            QVERIFY(query(database, QStringLiteral("SELECT URL FROM Gone")).isEmpty());
        }
        if (damage == "proxy port") {
            // One pause for the first fetch, none for the others.
            QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(m_web->requests().isEmpty());
        }
        if (damage == "garbage settings") {
            const QString line = lines.filter(message).first();
            const QString aside =
                line.mid(line.indexOf(QStringLiteral(" moved to ")) + 10).section(QLatin1Char(' '), 0, 0);
            QCOMPARE(fileBytes(aside), untouched);
            QVERIFY(fileBytes(settingsPath()).startsWith("[")); // a fresh file of our own
        }
    }

    void aHistoryTheEngineCannotWriteIsSaid_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("file of another user, mode 644") << "other user";
        QTest::newRow("unchangeable file") << "immutable file";
        QTest::newRow("read-only mount") << "read-only mount";
    }

    // A database whose mode allows writing but which cannot be written is
    // said as the write-protected one is, with exit status 1; its pages are
    // sorted by what it holds, and it is left as it was.
    void aHistoryTheEngineCannotWriteIsSaid()
    {
        QFETCH(QString, setup);
        if (!runsAsRoot()) {
            QSKIP("only root can run a child as another user, mark a file unchangeable or mount");
        }
        std::unique_ptr<SmallDisk> mount;
        if (setup == "read-only mount") {
            mount = std::make_unique<SmallDisk>(m_folders->work(), 1024 * 1024);
            if (!mount->mounted()) {
                QSKIP("a memory file system cannot be mounted here");
            }
        }
        const QString database = work(QStringLiteral("QVN.mdb"));
        serveAcmePages(*m_web, 3);
        QVERIFY(storeAcmeSetup(m_web->host()));
        seedCurrent({m_web->url(QStringLiteral("/p0.html"))});
        std::unique_ptr<ImmutableMark> mark;
        if (setup == "immutable file") {
            mark = std::make_unique<ImmutableMark>(database);
            if (!mark->isSet()) {
                QSKIP("chattr +i is not possible on this file system");
            }
        } else if (setup == "read-only mount") {
            // A folder searched before holds the lock file an earlier run
            // left; without one, a read-only folder cannot be locked at all.
            QFile lockFile(database + QStringLiteral(".lock"));
            QVERIFY(lockFile.open(QIODevice::WriteOnly));
            lockFile.close();
            QVERIFY(mount->makeReadOnly());
        }
        const QByteArray before = fileBytes(database);

        Outcome outcome;
        if (setup == "other user") {
            QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                        QFile::ReadOther));
            outcome = runBatchAsNobody(database);
        } else {
            outcome = runBatch();
        }

        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(linesContaining(outcome, QStringLiteral("QVN.mdb is write-protected (")) == 1,
                 qPrintable(outcome.errorOutput.right(1500)));
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral("New This Time: 2, Still There: 1, Gone: 0")),
                 qPrintable(outcome.errorOutput.right(300)));
        QCOMPARE(fileBytes(database), before);
    }

    void aDatabaseItCannotUseCostsNoPause_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("QVN.mdb is a folder") << "folder"
                                             << "could not be opened";
        QTest::newRow("write-protected QVN.mdb") << "read-only"
                                                 << "is write-protected";
    }

    // Once the run has said that the database cannot be used, its pages cost
    // no pause, and nothing is listed as Gone that the history cannot show.
    void aDatabaseItCannotUseCostsNoPause()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        constexpr int count = 20;
        serveAcmePages(*m_web, count);
        m_web->setPage(QStringLiteral("/p0.html"), "<html>nothing here</html>");
        QVERIFY(storeAcmeSetup(m_web->host()));
        const QString database = work(QStringLiteral("QVN.mdb"));
        if (damage == "folder") {
            QVERIFY(QDir().mkpath(database));
        } else {
            seedCurrent({});
            QVERIFY(QFile::setPermissions(database, QFile::ReadOwner));
        }

        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = runBatch();

        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(linesContaining(outcome, message), 1);
        QVERIFY2(
            outcome.errorOutput.contains(
                QStringLiteral("New This Time: %1, Still There: 0, Gone: 0, Returned: 0").arg(count - 1)),
            qPrintable(outcome.errorOutput.right(300)));
        QVERIFY2(clock.elapsed() < count * 1000 / 2, qPrintable(QString::number(clock.elapsed())));
    }

    // A disk that fills during the search: the pages already stored are
    // Still There, the changes that found no room are said in one line with
    // exit status 1, and the file stays sound; once there is room again the
    // next run stores them.
    void aDiskThatFillsIsSaid()
    {
        if (!runsAsRoot()) {
            QSKIP("only root can mount a small file system");
        }
        const SmallDisk mount(m_folders->work(), 256 * 1024);
        if (!mount.mounted()) {
            QSKIP("a memory file system cannot be mounted here");
        }
        // Each change that finds no room costs the failure rule's pause.
        constexpr int count = 8;
        serveAcmePages(*m_web, count);
        QVERIFY(storeAcmeSetup(m_web->host()));
        const QString stored = m_web->url(QStringLiteral("/p0.html"));
        seedCurrent({stored});
        const QString filler = work(QStringLiteral("filler"));
        {
            QFile file(filler);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (file.write(block) == block.size() && file.flush()) {
            }
            file.close();
            // Room for the shared-memory index and a few changes, not for all.
            QVERIFY(file.resize(std::max<qint64>(0, file.size() - 48 * 1024)));
        }

        const Outcome outcome = runBatch();

        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(linesContaining(outcome, QStringLiteral("QVN.mdb failed for ")) == 1,
                 qPrintable(outcome.errorOutput.right(1500)));
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral("Still There: 1")),
                 qPrintable(outcome.errorOutput.right(300)));
        const QString database = work(QStringLiteral("QVN.mdb"));
        QCOMPARE(query(database, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        QVERIFY(query(database, QStringLiteral("SELECT URL FROM Current")).contains(stored));

        QVERIFY(QFile::remove(filler));
        const Outcome next = runBatch();
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(next.errorOutput.contains(QStringLiteral("Gone: 0, Returned: 0")),
                 qPrintable(next.errorOutput.right(300)));
        QCOMPARE(query(database, QStringLiteral("SELECT count(*) FROM Current")),
                 QStringList{QString::number(count)});
    }

    void aSignalDuringVerificationStopsCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGQUIT") << SIGQUIT;
    }

    // The stop path runs: the report is closed, the lists are saved, the
    // database holds what was checked; the next run sorts those pages as
    // Still There and the rest as New.
    void aSignalDuringVerificationStopsCleanly()
    {
        QFETCH(int, signal);
        constexpr int count = 12;
        serveAcmePages(*m_web, count);
        for (int i = 0; i < count; ++i) {
            m_web->setFault(QStringLiteral("/p%1.html").arg(i), Fault::Drip);
        }
        m_web->setDripPace(4, 40); // about 0.3 s a page
        QVERIFY(storeAcmeSetup(m_web->host()));

        QProcess process;
        startBatch(process);
        QString seen;
        QElapsedTimer waited;
        waited.start();
        while (!seen.contains(QStringLiteral("/p2.html")) && process.state() == QProcess::Running &&
               waited.elapsed() < 60000) {
            process.setReadChannel(QProcess::StandardError);
            process.waitForReadyRead(100);
            seen += QString::fromUtf8(process.readAllStandardError());
        }
        QVERIFY2(signalRunningChild(process, signal), "the run ended before the signal");
        const Outcome outcome = finish(process);

        QCOMPARE(outcome.exitCode, 128 + signal);
        QVERIFY(fileBytes(reportPath()).endsWith("</table>\r\n"));
        const QStringList listed = storedList(QStringLiteral("new_sites"));
        const qsizetype checked = listed.size() - 1; // after the group header
        QVERIFY2(checked >= 2 && checked < count, qPrintable(listed.join(QLatin1Char(' '))));
        const QString database = work(QStringLiteral("QVN.mdb"));
        QCOMPARE(query(database, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        QCOMPARE(query(database, QStringLiteral("SELECT count(*) FROM Current")),
                 QStringList{QString::number(checked)});

        for (int i = 0; i < count; ++i) {
            m_web->clearFault(QStringLiteral("/p%1.html").arg(i));
        }
        const Outcome next = runBatch();
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(next.errorOutput.contains(
                     QStringLiteral("New This Time: %1, Still There: %2, Gone: 0, Returned: 0")
                         .arg(count - checked)
                         .arg(checked)),
                 qPrintable(next.errorOutput.right(300)));
    }

    // Standard error closed before the first line: the run still searches,
    // saves and ends as it would, its lines just go nowhere.
    void aClosedStandardErrorEndsNoRun()
    {
        serveAcmePages(*m_web, 3);
        QVERIFY(storeAcmeSetup(m_web->host()));
        QProcess process;
        // Standard error is a pipe whose reader is gone before the program starts.
        process.setChildProcessModifier([] {
            int ends[2];
            if (::pipe(ends) == 0) {
                ::close(ends[0]);
                ::dup2(ends[1], STDERR_FILENO);
            }
        });
        startBatch(process);
        const Outcome outcome = finish(process);

        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(storedList(QStringLiteral("new_sites")).size(), 4);
        QVERIFY(fileBytes(reportPath()).endsWith("</table>\r\n"));
    }

    // Engine host names that cannot be looked up fail each fetch at once
    // rather than at the time-out (1 s here, 16 fetches), and the run exits
    // promptly. Qt refuses a name with an empty label itself, so no lookup
    // leaves the machine.
    void unresolvableEnginesFailAtOnce()
    {
        QVERIFY(storeAcmeSetup(QStringLiteral("engine..invalid")));
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = runBatch();

        QCOMPARE(outcome.exitCode, 3);
        QVERIFY(outcome.errorOutput.contains(QStringLiteral("No search engine answered at all")));
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    void runsSideBySide_data()
    {
        QTest::addColumn<int>("runs");
        QTest::newRow("two") << 2;
        QTest::newRow("four") << 4;
    }

    // Runs started together on one folder: one searches, the others refuse
    // (exit 4) and touch nothing; no page is stored twice.
    void runsSideBySide()
    {
        QFETCH(int, runs);
        constexpr int count = 100;
        serveAcmePages(*m_web, count);
        // The result page takes about a second, so the runs overlap.
        m_web->setFault(AcmeInfoseekQuery, Fault::Drip);
        m_web->setDripPace(400, 100);
        QVERIFY(storeAcmeSetup(m_web->host()));
        seedCurrent({}); // an existing database, as cron finds it
        if (runs == 4) {
            QFile::remove(work(QStringLiteral("QVN.mdb"))); // and a fresh folder
        }

        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < runs; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            startBatch(*processes.back());
        }
        QList<int> codes;
        for (auto& process : processes) {
            const Outcome outcome = finish(*process);
            codes << outcome.exitCode;
            if (outcome.exitCode == 4) {
                QVERIFY(outcome.errorOutput.contains(QStringLiteral("another Quorvane run is using")));
            }
        }
        QCOMPARE(codes.count(0), 1);
        QCOMPARE(codes.count(4), runs - 1);
        const QString database = work(QStringLiteral("QVN.mdb"));
        QCOMPARE(query(database, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        QCOMPARE(query(database, QStringLiteral("SELECT count(*) FROM Current")), QStringList{"100"});
        QCOMPARE(query(database, QStringLiteral("SELECT count(DISTINCT URL) FROM Current")),
                 QStringList{"100"});
        QCOMPARE(storedList(QStringLiteral("new_sites")).size(), count + 1);
    }
};

QTEST_GUILESS_MAIN(BatchHostileTest)
#include "BatchHostileTest.moc"
