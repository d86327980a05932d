#include "store/RunLock.h"
#include "support/ChildProcess.h"
#include "support/KeywordSetup.h"
#include "support/SmallDisk.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

// Where a root test lets a child run as the unprivileged user, or why not.
QString unprivilegedRunProblem()
{
    if (::geteuid() != 0) {
        return QStringLiteral("running as another user needs root");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        return QStringLiteral("setpriv (util-linux) is not installed");
    }
    return {};
}

} // namespace

// The headless run against its folders: a lock it cannot open for writing,
// a database linked from another folder, a report place that is no file or
// lies on a full disk, and no home folder at all. Each case runs the real
// program as a child process.
class BatchFolderFaultsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<LoopbackWeb> m_web;

    QString work(const QString& name) const { return m_folders->work() + QLatin1Char('/') + name; }
    QString reportPath() const { return m_folders->dataHome() + QStringLiteral("/Quorvane/results.html"); }

    // Runs `quorvane --batch` in the work folder, as root or as nobody, with
    // the given environment; ends it when it has not ended within the time.
    ChildOutcome runBatch(bool asNobody = false,
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                          int timeoutMs = 60000)
    {
        QProcess process;
        process.setWorkingDirectory(m_folders->work());
        process.setProcessEnvironment(environment);
        const QString program = QStringLiteral(QUORVANE_BINARY);
        if (asNobody) {
            process.start(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups"), program, QStringLiteral("--batch")});
        } else {
            process.start(program, {QStringLiteral("--batch")});
        }
        if (!process.waitForStarted()) {
            return {};
        }
        return awaitChild(process, timeoutMs);
    }

    // Lets the unprivileged user into the test's folders, to read only.
    void openFoldersToOthers()
    {
        for (QString folder = m_folders->work(); folder != QDir::tempPath();
             folder = QFileInfo(folder).path()) {
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<LoopbackWeb>();
        QVERIFY(m_web->startInThread());
        serveAcmePages(*m_web, 1);
        QVERIFY(storeAcmeSetup(m_web->host()));
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    void aHeldLockRefusesTheRun_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("asNobody");
        QTest::addColumn<bool>("namesHolder"); // the holder could write its process id
        QTest::addColumn<int>("freeExit");     // the exit status once the lock is free
        QTest::newRow("lock file is a folder") << "lock folder" << false << false << 0;
        QTest::newRow("database linked from another folder") << "linked" << false << true << 0;
        // The unprivileged run can write nothing here, so it runs to exit 1.
        QTest::newRow("lock file read-only for the user") << "plain" << true << true << 1;
    }

    // While the test holds the lock the run refuses (exit 4), naming the
    // holder where it wrote its process id; once it is free the run searches.
    void aHeldLockRefusesTheRun()
    {
        QFETCH(QString, layout);
        QFETCH(bool, asNobody);
        QFETCH(bool, namesHolder);
        QFETCH(int, freeExit);
        if (asNobody && !unprivilegedRunProblem().isEmpty()) {
            QSKIP(qPrintable(unprivilegedRunProblem()));
        }
        QString database = work(QStringLiteral("QVN.mdb"));
        if (layout == "lock folder") {
            QVERIFY(QDir().mkdir(database + QStringLiteral(".lock")));
        } else if (layout == "linked") {
            const QString shared = m_folders->dataHome() + QStringLiteral("/QVN.mdb");
            QVERIFY(QFile::link(shared, database));
            database = shared;
        }
        if (asNobody) {
            openFoldersToOthers();
        }
        auto otherRun = std::make_unique<RunLock>(database);
        QVERIFY(otherRun->acquired());

        const ChildOutcome refused = runBatch(asNobody);
        QCOMPARE(refused.exitCode, 4);
        QVERIFY2(refused.errorOutput.contains(QStringLiteral("another Quorvane run is using")),
                 qPrintable(refused.errorOutput));
        QCOMPARE(refused.errorOutput.contains(QStringLiteral("(process %1 holds its lock)").arg(::getpid())),
                 namesHolder);
        QVERIFY(m_web->requests().isEmpty());
        QVERIFY(!QFile::exists(reportPath()));

        otherRun.reset();
        const ChildOutcome ran = runBatch(asNobody);
        QVERIFY2(ran.exitCode == freeExit, qPrintable(ran.errorOutput.right(1500)));
        QVERIFY(!m_web->requests().isEmpty());
    }

    // No lock file, and a folder where the user may not make one: the run
    // cannot keep others off, so it refuses and says the system's reason.
    void aLockThatCannotBeMadeRefusesTheRun()
    {
        if (!unprivilegedRunProblem().isEmpty()) {
            QSKIP(qPrintable(unprivilegedRunProblem()));
        }
        openFoldersToOthers();
        const ChildOutcome outcome = runBatch(true);
        QCOMPARE(outcome.exitCode, 4);
        QVERIFY2(
            outcome.errorOutput.contains(QStringLiteral("QVN.mdb.lock that keeps two Quorvane runs off one "
                                                        "folder could not be opened (%1)")
                                             .arg(QString::fromLocal8Bit(std::strerror(EACCES)))),
            qPrintable(outcome.errorOutput));
        QVERIFY(m_web->requests().isEmpty());
    }

    void aReportThatIsNoRegularFileIsRefused_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("named pipe") << false;
        QTest::newRow("link to a named pipe") << true;
    }

    // A named pipe that nobody reads used to hold the run in open() for good.
    void aReportThatIsNoRegularFileIsRefused()
    {
        QFETCH(bool, throughLink);
        QVERIFY(QDir().mkpath(QFileInfo(reportPath()).path()));
        const QString pipe = throughLink ? work(QStringLiteral("pipe")) : reportPath();
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
        if (throughLink) {
            QVERIFY(QFile::link(pipe, reportPath()));
        }
        const ChildOutcome outcome = runBatch(false, QProcessEnvironment::systemEnvironment(), 30000);
        QVERIFY2(!outcome.timedOut, "the run was still blocked after 30 s");
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(
            outcome.errorOutput.contains(reportPath() + QStringLiteral(" could not be written (not a regular "
                                                                       "file)")),
            qPrintable(outcome.errorOutput));
        QVERIFY(outcome.errorOutput.contains(QStringLiteral("New This Time: 1")));
    }

    // The run says what the system said of the disk that filled, also when
    // the line that filled it was written in part.
    void aReportOnAFullDiskNamesTheReason()
    {
        const SmallDisk disk(QFileInfo(reportPath()).path(), 64 * 1024);
        if (!disk.mounted()) {
            QSKIP(qPrintable(disk.reason()));
        }
        serveAcmePages(*m_web, 60); // their block of the report is longer than the room left
        QVERIFY(disk.fill(4096));
        const ChildOutcome outcome = runBatch();
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.errorOutput.contains(QStringLiteral("results.html could not be written (%1)")
                                                  .arg(QString::fromLocal8Bit(std::strerror(ENOSPC)))),
                 qPrintable(outcome.errorOutput));
    }

    void withoutAHomeFolderTheRunRefuses_data()
    {
        QTest::addColumn<QStringList>("kept"); // the folder variables the child keeps
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // "" when none
        QTest::newRow("no HOME, no XDG folders")
            << QStringList() << 2
            << "HOME is not set, nor XDG_CONFIG_HOME (for the settings) nor XDG_DATA_HOME (for the report)";
        QTest::newRow("no HOME, only the settings folder")
            << QStringList{"XDG_CONFIG_HOME"} << 2 << "HOME is not set, nor XDG_DATA_HOME (for the report),";
        QTest::newRow("no HOME, both XDG folders")
            << QStringList{"XDG_CONFIG_HOME", "XDG_DATA_HOME"} << 0 << "";
    }

    void withoutAHomeFolderTheRunRefuses()
    {
        QFETCH(QStringList, kept);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("HOME"));
        for (const QString& variable : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME")}) {
            if (!kept.contains(variable)) {
                environment.remove(variable);
            }
        }
        const ChildOutcome outcome = runBatch(false, environment);
        QCOMPARE(outcome.exitCode, exitCode);
        if (message.isEmpty()) {
            QVERIFY(QFile::exists(reportPath()));
            return;
        }
        QVERIFY2(outcome.errorOutput.startsWith(QStringLiteral("quorvane: ") + message),
                 qPrintable(outcome.errorOutput));
        QVERIFY(m_web->requests().isEmpty());
        QVERIFY(QDir(m_folders->work()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(BatchFolderFaultsTest)
#include "BatchFolderFaultsTest.moc"
