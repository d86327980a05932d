/*
 * Runs Program against a results database whose RunLock is either taken by the test or left free,
 * all in one process. Before each test, init() sets up the folders, a loopback web with one acme
 * page, the stored setup and a history that already lists that page as current. One test takes the
 * lock before Program restores and frees it between two searches; the other lets Program hold it
 * and probes it from outside at the end.
 */
#include "app/Program.h"
#include "store/RunLock.h"
#include "support/KeywordSetup.h"
#include "support/RecordingEffects.h"
#include "support/StoredHistory.h"
#include "support/TestFolders.h"

#include <QFile>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

// Start Search while another run holds the working folder: nothing is
// searched, the other run is named, and the next Start Search after it has
// ended searches with the history.
class ProgramFolderLockTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<LoopbackWeb> m_web;

    QString page() const { return m_web->url(QStringLiteral("/p0.html")); }

private Q_SLOTS:
    // The order matters: the setup needs the host of the started web, and the seeded history needs
    // the page's address on it.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<LoopbackWeb>();
        QVERIFY(m_web->start());
        serveAcmePages(*m_web, 1);
        QVERIFY(storeAcmeSetup(m_web->host()));
        QVERIFY(seedCurrent(ResultsDatabase::defaultFileName(), {page()}));
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    void startSearchWaitsForTheRunThatHoldsTheFolder()
    {
        // Taken before restore(), because the checks below expect the lock problem to be known
        // before any search starts.
        auto otherRun = std::make_unique<RunLock>(ResultsDatabase::defaultFileName());
        QVERIFY(otherRun->acquired());
        RecordingEffects effects;
        Program program(effects);
        program.restore(nullptr);
        // Both locks live in this process, so the holder named is the test's own process id.
        const QString named = QStringLiteral("another Quorvane run is using the results database QVN.mdb of "
                                             "this folder (process %1 holds its lock)")
                                  .arg(::getpid());
        QVERIFY(program.folderInUse());
        QVERIFY2(program.folderLockProblem().contains(named), qPrintable(program.folderLockProblem()));
        QCOMPARE(program.startWarnings(), QStringList{program.folderLockProblem()});

        program.Command1_Click();
        QCOMPARE(program.exitStatus(), ExitStatus::FolderInUse);
        QCOMPARE(program.searchWarnings(), QStringList{program.folderLockProblem()});
        QVERIFY(m_web->requests().isEmpty());
        QVERIFY(!QFile::exists(program.reportPath()));
        QVERIFY(program.form().listNew.isEmpty());

        // The same Program searches again without a second restore(), so the click itself has to
        // take the freed lock and bring in the history.
        otherRun.reset();
        program.Command1_Click();
        QCOMPARE(program.exitStatus(), ExitStatus::Ran);
        QCOMPARE(program.searchWarnings(), QStringList());
        QVERIFY(!program.folderInUse());
        // The seeded page counts as known; with the history unread it would turn up as new.
        QVERIFY(!program.form().listNew.entries().contains(page()));
        QCOMPARE(program.form().listCurrent.entries(), (QStringList{QStringLiteral("**** acme:"), page()}));
        QVERIFY(QFile::exists(program.reportPath()));
    }

    // The run that holds the folder is not disturbed by a second Start Search.
    void theHoldingRunSearchesAgainAndAgain()
    {
        RecordingEffects effects;
        Program program(effects);
        program.restore(nullptr);
        QVERIFY(!program.folderInUse());
        // The second round shows that Program does not mistake its own lock for another run's.
        for (int round = 0; round < 2; ++round) {
            program.Command1_Click();
            QCOMPARE(program.exitStatus(), ExitStatus::Ran);
            QCOMPARE(program.form().listCurrent.entries(),
                     (QStringList{QStringLiteral("**** acme:"), page()}));
        }
        // Program is still in scope here, so its lock outlasts the finished searches.
        const RunLock otherRun(ResultsDatabase::defaultFileName());
        QVERIFY(otherRun.heldElsewhere());
    }
};

QTEST_GUILESS_MAIN(ProgramFolderLockTest)
#include "ProgramFolderLockTest.moc"
