/*
 * Runs whole verification passes over pages in memory and a results database in a file, and checks
 * where each page's history puts it. Each test makes its own harness, seeds records and pages,
 * calls verify(), and then compares the form's lists, the records in Current and Gone, the report
 * or the noted failures. The database and the web carry over from one verify() to the next inside
 * a test, while the lists show the latest session alone, so the order of the steps is part of what
 * is tested.
 */
#include "VerifyHarness.h"
#include "store/RawConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

const QString Keyword = QStringLiteral("acme");
const QString Page = QStringLiteral("http://h/page.html");
const QString Other = QStringLiteral("http://h/other.html");

// A keyword's section opens with this row even when no page follows it. It is returned as a list
// so that a test can append the expected pages with <<.
QStringList header(const QString& keyword)
{
    return {QStringLiteral("**** ") + keyword + QStringLiteral(":")};
}

} // namespace

class SessionHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One page through every state its history can take, a session at a time.
    void aPageWholeHistory()
    {
        VerifyHarness h;
        const QStringList candidates{Keyword, Page};
        const QString mention = QStringLiteral("<p>Acme makes widgets</p>");
        const QString silent = QStringLiteral("<p>nothing here</p>");

        h.web.setPage(Page, mention);
        h.verify(candidates);
        QCOMPARE(h.form.listNew.entries(), header(Keyword) << Page);
        // The text list runs in step with the address list: row 0 is the bare keyword, row 1 the
        // page's excerpt, escaped for HTML. "Acme" in the page is found by the keyword "acme", so
        // letter case does not count.
        QCOMPARE(h.form.listNewText.entries(),
                 (QStringList{Keyword, QStringLiteral("&lt;p&gt;Acme makes widgets&lt;/p&gt;")}));
        QCOMPARE(h.database.records(Table::Current).size(), 1);

        h.verify(candidates);
        QCOMPARE(h.form.listNew.entries(), header(Keyword));
        QCOMPARE(h.form.listCurrent.entries(), header(Keyword) << Page);

        h.web.setPage(Page, silent);
        h.verify(candidates);
        QCOMPARE(h.form.listRemoved.entries(), header(Keyword) << Page);
        QCOMPARE(h.form.listRemovedText.entries(),
                 (QStringList{Keyword, QStringLiteral("TM Removed from site")}));
        QVERIFY(h.database.records(Table::Current).isEmpty());
        // The check that moves the page from Current to Gone is already counted as the first.
        QCOMPARE(h.checksOf(Page), 1);

        h.verify(candidates); // still without the keyword: counted, shown nowhere
        QCOMPARE(h.checksOf(Page), 2);
        QCOMPARE(h.form.listRemoved.entries(), header(Keyword));

        h.web.setPage(Page, QString()); // empty twice: counted once per attempt
        h.verify(candidates);
        QCOMPARE(h.checksOf(Page), 4);
        // Four sessions with one fetch each, then two attempts in the session with the empty page:
        // 4 + 2 = 6. The same two attempts took the check count from 2 to 4.
        QCOMPARE(h.web.fetchCount(Page), 6);

        h.web.failOn(Page); // a failed fetch of a page in Gone changes nothing
        h.verify(candidates);
        QCOMPARE(h.checksOf(Page), 4);
        h.web.stopFailingOn(Page);

        h.web.setPage(Page, mention);
        h.verify(candidates);
        QCOMPARE(h.form.listReturned.entries(), header(Keyword) << Page);
        // Coming back removes the record from Gone, its count included, and puts the page into
        // Current again. That is why the next session lists it as current and no longer as
        // returned.
        QVERIFY(h.database.records(Table::Gone).isEmpty());
        QCOMPARE(h.database.records(Table::Current).size(), 1);

        h.verify(candidates);
        QCOMPARE(h.form.listCurrent.entries(), header(Keyword) << Page);
        QCOMPARE(h.form.listReturned.entries(), header(Keyword));
    }

    void aFailedFetchOfAStoredPageIsWordRemoved()
    {
        VerifyHarness h;
        h.database.AddRecord(Table::Current, {Page, Keyword, std::nullopt});
        h.web.failOn(Page);
        h.verify({Keyword, Page});
        QCOMPARE(h.form.listRemovedText.entries(),
                 (QStringList{Keyword, QStringLiteral("Word Removed from site")}));
        // Unlike for a page already in Gone, a failed fetch counts here: it moves the stored page
        // and starts its count at 1.
        QCOMPARE(h.checksOf(Page), 1);
        QCOMPARE(h.web.fetchCount(Page), 1); // no second attempt after a failure
        QVERIFY(h.reportBytes().contains("<a href=http://h/page.html>http://h/page.html</a></td></th>"
                                         "<tr><td>Word Removed from site</td></tr>"));
    }

    void anEmptyStoredPageGoesOnlyAfterTheSecondAttempt()
    {
        VerifyHarness h;
        h.database.AddRecord(Table::Current, {Page, Keyword, std::nullopt});
        // onFetch runs before each answer, so its second call sees what the first attempt left
        // behind. A QCOMPARE that fails in here returns from the lambda alone, but the failure is
        // still recorded for the test.
        h.web.onFetch = [&](const QString&) {
            // the first attempt leaves the history alone
            QCOMPARE(h.database.records(Table::Current).size(), 1);
        };
        h.verify({Keyword, Page});
        QCOMPARE(h.web.fetchCount(Page), 2);
        QCOMPARE(h.effects.textsAfter(QStringLiteral("label:")),
                 (QStringList{QStringLiteral("Scanning for acme in http://h/page.html"),
                              QStringLiteral("Scanning for acme in http://h/page.html")}));
        QCOMPARE(h.form.listRemovedText.entries().last(), QStringLiteral("TM Removed from site"));
        // The two attempts make one check here, since only the second one moves the record; a page
        // already in Gone is counted per attempt.
        QCOMPARE(h.checksOf(Page), 1);
    }

    void theAbsenceWalkMovesUnreturnedPagesSilently()
    {
        VerifyHarness h;
        const QString alreadyGone = QStringLiteral("http://h/gone-before.html");
        // The records cover four cases for the walk over acme's stored pages: one stored in
        // another letter case, one that is in both tables, one that is a candidate and stays, and
        // one whose keyword is not searched and which is therefore left alone.
        h.database.AddRecord(Table::Current, {Other, QStringLiteral("ACME"), std::nullopt}); // letter case
        h.database.AddRecord(Table::Current, {alreadyGone, Keyword, std::nullopt});
        h.database.AddRecord(Table::Gone, {alreadyGone, Keyword, 5});
        h.database.AddRecord(Table::Current, {Page, Keyword, std::nullopt});
        h.database.AddRecord(Table::Current,
                             {QStringLiteral("http://h/unwalked"), QStringLiteral("zeta"), std::nullopt});
        h.web.setPage(Page, QStringLiteral("acme"));

        h.verify({Keyword, Page});

        QStringList current;
        for (const Record& r : h.database.records(Table::Current)) {
            current << r.URL;
        }
        QCOMPARE(current, (QStringList{Page, QStringLiteral("http://h/unwalked")}));
        const QList<Record> gone = h.database.records(Table::Gone);
        QCOMPARE(gone.size(), 2);
        QCOMPARE(gone.at(0).URL, alreadyGone);
        QCOMPARE(gone.at(0).Checks, 5); // its own record is kept, not doubled
        QCOMPARE(gone.at(1).URL, Other);
        // The moved record takes the keyword as searched, "acme", not the "ACME" it was stored
        // with.
        QCOMPARE(gone.at(1).keyWord, Keyword);
        // A page that was fetched and found without the keyword would have 1 here; 0 belongs to a
        // page that was moved without being fetched.
        QCOMPARE(gone.at(1).Checks, 0);                          // moved by the walk: the default
        QCOMPARE(h.form.listRemoved.entries(), header(Keyword)); // shown nowhere
        QVERIFY(!h.reportBytes().contains("other.html"));
        QCOMPARE(h.form.listCurrent.entries(), header(Keyword) << Page);
    }

    void aPageUnderTwoKeywordsIsListedOnceUnderTheFirst()
    {
        VerifyHarness h;
        h.web.setPage(Page, QStringLiteral("acme and zeta"));
        // The page's second turn, under zeta, adds neither a row to the new pages nor a second
        // record.
        h.verify({Keyword, Page, QStringLiteral("zeta"), Page});
        QCOMPARE(h.form.listNew.entries(), (header(Keyword) << Page << header(QStringLiteral("zeta"))));
        QCOMPARE(h.database.records(Table::Current).size(), 1);
        QCOMPARE(h.database.records(Table::Current).at(0).keyWord, Keyword);
    }

    void aStoredPageConfirmedUnderAnotherKeywordKeepsItsRecord()
    {
        VerifyHarness h;
        h.database.AddRecord(Table::Current, {Page, QStringLiteral("zeta"), std::nullopt});
        h.web.setPage(Page, QStringLiteral("acme"));
        // The zeta section has no pages, yet its walk must leave the stored zeta page alone
        // because the page comes back under acme. Moved to Gone first, it would count as returned
        // instead of current.
        h.verify({QStringLiteral("zeta"), Keyword, Page});
        QCOMPARE(h.form.listCurrent.entries(), (header(QStringLiteral("zeta")) << header(Keyword) << Page));
        QCOMPARE(h.database.records(Table::Current).at(0).keyWord, QStringLiteral("zeta"));
    }

    void aDatabaseThatCannotBeUsedIsNotAsked_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("not open") << false;
        QTest::newRow("write-protected") << true;
    }

    // A database the run has said it cannot use costs no pause: without one
    // every confirmed page is new and nothing is listed as Gone; one that is
    // write-protected is read, so a stored page without the keyword is Gone,
    // and nothing in it changes.
    void aDatabaseThatCannotBeUsedIsNotAsked()
    {
        QFETCH(bool, open);
        VerifyHarness h;
        const QString unreturned = QStringLiteral("http://h/unreturned.html");
        h.database.AddRecord(Table::Current, {Other, Keyword, std::nullopt});
        h.database.AddRecord(Table::Current, {unreturned, Keyword, std::nullopt});
        // The records have to be written before the file loses its write permission, and the
        // permission has to go before the database is opened again, so that it comes up read-only.
        // In the "not open" row it simply stays closed.
        h.database.close();
        QVERIFY(QFile::setPermissions(ResultsDatabase::defaultFileName(), QFile::ReadOwner));
        if (open) {
            QVERIFY(h.database.open());
            QVERIFY(h.database.isReadOnly());
        }
        const QString never = QStringLiteral("http://h/never-seen.html");
        h.web.setPage(Page, QStringLiteral("acme"));
        h.web.setPage(Other, QStringLiteral("nothing"));
        h.web.setPage(never, QStringLiteral("nothing either"));

        h.verify({Keyword, Page, Other, never});

        QCOMPARE(h.pause.count, 0);
        QCOMPARE(h.form.listNew.entries(), header(Keyword) << Page);
        // The page at `never` lacks the keyword too, but nothing is stored about it, so it is
        // removed in neither row. Other is known as a removed page only when the database can be
        // read.
        QCOMPARE(h.form.listRemoved.entries(), open ? header(Keyword) << Other : header(Keyword));
        QVERIFY(h.historyFailures.isEmpty());
        QVERIFY(h.reportBytes().endsWith("</table>\r\n"));
        if (open) {
            // Two records mean that Other was not moved, the unreturned page was not walked into
            // Gone, and the new Page was not added.
            QCOMPARE(h.database.records(Table::Current).size(), 2);
            QVERIFY(h.database.records(Table::Gone).isEmpty());
        }
    }

    void aLockHeldByAnotherProgram_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("waitedOut");
        QTest::newRow("released within the wait") << 300 << true;
        // The hold must outlast two busy time-outs in a row, one for the walk's read and one for
        // the page's lookup. If the time-out is raised, this number has to grow with it; the 300
        // above must stay below a single wait.
        QTest::newRow("held past two waits") << 5500 << false;
    }

    // A lock released within the busy time-out is waited for and the page
    // sorted as usual. One held past it fails the absence walk's first read
    // and then the page's lookup, which is never read as "not in the
    // history": the stored page is in no group and stays stored, and both
    // failures are noted.
    void aLockHeldByAnotherProgram()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, waitedOut);
        VerifyHarness h;
        h.database.AddRecord(Table::Current, {Page, Keyword, std::nullopt});
        h.web.setPage(Page, QStringLiteral("acme"));
        const QString path = QFileInfo(ResultsDatabase::defaultFileName()).absoluteFilePath();

        QSemaphore locked;
        // A second connection plays the other program, opened and used wholly on its own thread.
        // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, so the
        // lock is held by the time the semaphore is released.
        std::unique_ptr<QThread> holder(QThread::create([&] {
            RawConnection other(path);
            other.exec(QStringLiteral("BEGIN IMMEDIATE"));
            locked.release();
            QThread::msleep(static_cast<unsigned long>(holdMs));
            other.exec(QStringLiteral("ROLLBACK"));
        }));
        holder->start();
        // Without this wait verify() could be through before the lock is taken.
        locked.acquire();
        h.verify({Keyword, Page});
        // The thread uses the test's locals by reference, so it has to end before they go out of
        // scope. By then its lock is gone as well, and the records can be read below.
        QVERIFY(holder->wait(20000));

        QCOMPARE(h.form.listCurrent.entries(), waitedOut ? header(Keyword) << Page : header(Keyword));
        // A failed lookup taken for "not found" would put the stored page into this list.
        QCOMPARE(h.form.listNew.entries(), header(Keyword));
        QCOMPARE(h.historyFailures.isEmpty(), waitedOut);
        if (!waitedOut) {
            // The page counts once; the walk's failure is told by its keyword and adds no page to
            // the number.
            QCOMPARE(h.historyFailures.pages(), 1);
            const QString said = h.historyFailures.describe(QStringLiteral("QVN.mdb"));
            QVERIFY2(said.contains(QStringLiteral("failed for 1 page")) &&
                         said.contains(QStringLiteral("1 page could not be looked up")) &&
                         said.contains(QStringLiteral("stored pages of \"acme\"")),
                     qPrintable(said));
        }
        QCOMPARE(h.database.records(Table::Current).size(), 1);
    }

    // A change the file refuses half way (its Gone takes no record) undoes
    // the whole page: the page is still in Current, not lost from both
    // tables, and the failure is noted; the other pages are stored.
    void aChangeRefusedHalfWayLeavesThePageAsItWas()
    {
        VerifyHarness h;
        h.database.AddRecord(Table::Current, {Other, Keyword, std::nullopt});
        {
            // The inner scope ends the second connection before the pass starts. The trigger makes
            // SQLite abort each insert into Gone with the given message while Current still takes
            // writes, so only the Gone half of a move fails.
            RawConnection other(ResultsDatabase::defaultFileName());
            other.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Gone "
                                      "BEGIN SELECT RAISE(ABORT, 'Gone takes no record'); END"));
        }
        h.web.setPage(Page, QStringLiteral("acme"));
        h.web.setPage(Other, QStringLiteral("nothing"));

        h.verify({Keyword, Page, Other});

        // The lists show what the pass found, not what it could store, so Other appears as removed
        // although its record stays.
        QCOMPARE(h.form.listRemoved.entries(), header(Keyword) << Other);
        QStringList current;
        for (const Record& record : h.database.records(Table::Current)) {
            current << record.URL;
        }
        // Page was added in the same pass, so the undoing reaches no further than the one page
        // whose change failed.
        QCOMPARE(current, (QStringList{Other, Page}));
        QCOMPARE(h.historyFailures.pages(), 1);
        const QString said = h.historyFailures.describe(QStringLiteral("QVN.mdb"));
        QVERIFY2(said.contains(QStringLiteral("the changes of 1 page were not stored")) &&
                     said.contains(QStringLiteral("Gone takes no record")),
                 qPrintable(said));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included here for its
// slots to be found and linked.
QTEST_GUILESS_MAIN(SessionHistoryTest)
#include "SessionHistoryTest.moc"
