/*
 * Drives the main window through a WindowHarness and checks how results are shown, saved and
 * erased. A group's addresses and its texts are parallel lists: a click on row n of the first puts
 * entry n of the second into the group's box. Settings must be stored before open(), which loads
 * them into the window. Dialogs take their answers from a queue that has to be filled before the
 * command runs, and what they showed is read back afterwards. The search cases run startSearch()
 * against a web server on loopback; it returns when the search is over, so checks during a search
 * hang on timers.
 */
#include "WindowHarness.h"
#include "core/EngineHosts.h"
#include "markup/Markup.h"
#include "session/EngineCatalogue.h"
#include "shell/Dialogs.h"
#include "store/ResultsDatabase.h"
#include "support/SmallDisk.h"
#include "support/loopback/LoopbackWeb.h"

#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <cerrno>
#include <cstring>

using namespace qv;
using namespace qv::test;

namespace {

// The names that belong to one result group: the address list, its parallel text list, the box
// that shows a clicked entry, and the panel that must be in front when the group's tab is chosen.
struct GroupWidgets
{
    QString list;
    QString twins;
    QString box;
    QString panel;
};

const GroupWidgets New{QStringLiteral("listNew"), QStringLiteral("listNewText"), QStringLiteral("textNew"),
                       QStringLiteral("boxNew")};
const GroupWidgets Current{QStringLiteral("listCurrent"), QStringLiteral("listCurrentText"),
                           QStringLiteral("textCurrent"), QStringLiteral("boxCurrent")};
const GroupWidgets Removed{QStringLiteral("listRemoved"), QStringLiteral("listRemovedText"),
                           QStringLiteral("textRemoved"), QStringLiteral("boxRemoved")};
const GroupWidgets Returned{QStringLiteral("listReturned"), QStringLiteral("listReturnedText"),
                            QStringLiteral("textReturned"), QStringLiteral("boxReturned")};

void fillGroup(ListModel& list, ListModel& twins, const QString& name)
{
    list.append(QStringLiteral("**** kw:"));
    twins.append(QStringLiteral("kw"));
    for (int i = 1; i <= 4; ++i) {
        list.append(QStringLiteral("http://%1.example/%2").arg(name).arg(i));
        twins.append(QStringLiteral("%1 text %2").arg(name).arg(i));
    }
}

} // namespace

class ResultsViewerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowHarness> m_harness;
    // Usable from init() to cleanup(); outside that span the pointer is null.
    WindowHarness& h() { return *m_harness; }

    // Opens the window as if an earlier run had left results behind. Each of the eleven lists gets
    // at least one entry, so a command that forgets one of them is noticed.
    void openFilled()
    {
        h().storeSettings([](MainForm& form, EngineHosts&) {
            fillGroup(form.listNew, form.listNewText, QStringLiteral("new"));
            fillGroup(form.listCurrent, form.listCurrentText, QStringLiteral("current"));
            fillGroup(form.listRemoved, form.listRemovedText, QStringLiteral("removed"));
            fillGroup(form.listReturned, form.listReturnedText, QStringLiteral("returned"));
            form.trademarks.append(QStringLiteral("kw"));
            form.excluded.append(QStringLiteral("partner.example"));
            form.results.append(QStringLiteral("kw"));
        });
        h().open();
        // Added to the open form and not to the stored settings. This list is not one of the
        // eleven, so it shows whether New Session clears too much.
        h().form().spiderSites.append(QStringLiteral("http://crawl.example/"));
    }

    // Sends a real click to the middle of the tab, so the strip's own handling is tested along
    // with the panel change. The tabs are numbered 0 New, 1 Current, 2 Removed, 3 Returned.
    void selectTab(int index)
    {
        auto* strip = h().find<QTabBar>(QStringLiteral("TabStrip2"));
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(index).center());
    }

    QString frontPanel()
    {
        return h().find<QStackedWidget>(QStringLiteral("resultPanels"))->currentWidget()->objectName();
    }
    QString boxText(const GroupWidgets& group) { return h().find<QPlainTextEdit>(group.box)->toPlainText(); }

    // The report's folder need not exist yet, so it is made first. The file is closed when the
    // function returns, and callers can read it from then on. A failed QVERIFY leaves just this
    // helper: the case is marked as failed, but its caller runs on.
    void writeReport(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(h().program().reportPath()).path());
        QFile report(h().program().reportPath());
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write(bytes);
    }

    // The marker text keeps a missing file apart from an empty one in a comparison.
    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Callers use the result at once, so the name must belong to an action of the window.
    QAction* menuEntry(const QString& name) { return h().window().findChild<QAction*>(name); }

    // Strings the rows of all eleven lists together: the result is empty only when each list is,
    // and comparing it before and after a command shows whether rows came or went.
    QStringList allElevenLists()
    {
        QStringList rows;
        for (const QString& name : {QStringLiteral("results"), QStringLiteral("excluded"), New.list,
                                    New.twins, Current.list, Current.twins, Removed.list, Removed.twins,
                                    Returned.list, Returned.twins, QStringLiteral("trademarks")}) {
            rows << h().entriesOf(name);
        }
        return rows;
    }

private Q_SLOTS:
    // Qt Test calls this before each case and also before each data row, so no lists, files or
    // queued answers of the harness pass from one row to the next.
    void init() { m_harness = std::make_unique<WindowHarness>(); }
    void cleanup() { m_harness.reset(); }

    void eachTabBringsItsPanelWithItsSelectionAndExcerpt()
    {
        openFilled();
        // The visits start at the far end, and each uses another row, tab + 1: row 4 in Returned,
        // 3 in Removed, 1 in New. A selection or text carried over from a neighbouring panel would
        // not match.
        const QList<QPair<int, GroupWidgets>> visits{{3, Returned}, {2, Removed}, {0, New}};
        for (const auto& [tab, group] : visits) {
            selectTab(tab);
            QCOMPARE(frontPanel(), group.panel);
            h().clickRow(group.list, tab + 1);
            QCOMPARE(boxText(group), h().entriesOf(group.twins).at(tab + 1));
        }
        // Back through the tabs: each panel kept what it showed.
        for (const auto& [tab, group] : visits) {
            selectTab(tab);
            QCOMPARE(frontPanel(), group.panel);
            // constFirst() needs a selected row, so a panel that lost its selection cannot pass
            // here.
            QCOMPARE(h().find<QListView>(group.list)->selectionModel()->selectedRows().constFirst().row(),
                     tab + 1);
            QCOMPARE(boxText(group), h().entriesOf(group.twins).at(tab + 1));
        }
    }

    void aClickShowsTheTwinEntry_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        // The header takes row 0, so row 3 is the third address and its text ends in 3.
        QTest::newRow("third Still There address") << 1 << 3 << QStringLiteral("current text 3");
        // The header reads "**** kw:" in the list, while its entry in the text list is the bare
        // keyword.
        QTest::newRow("a header shows its keyword") << 0 << 0 << QStringLiteral("kw");
        QTest::newRow("a Gone page shows its note") << 2 << 1 << QStringLiteral("removed text 1");
    }

    void aClickShowsTheTwinEntry()
    {
        QFETCH(int, tab);
        QFETCH(int, row);
        QFETCH(QString, shown);
        openFilled();
        // In the order of the tabs, so that the tab number serves as the index.
        const GroupWidgets groups[] = {New, Current, Removed, Returned};
        const GroupWidgets& group = groups[tab];
        selectTab(tab);
        auto* box = h().find<QPlainTextEdit>(group.box);
        // Something else has to be in the box first, or text left there by the program could pass
        // for the result of the click.
        box->setPlainText(QStringLiteral("typed over"));
        h().clickRow(group.list, row);
        QCOMPARE(box->toPlainText(), shown);
        // What the user types is replaced by the next click, also on the same entry.
        QTest::keyClicks(box, QStringLiteral("more"));
        // The row is already the current one, so this click brings no change of selection. The box
        // has to be filled by the click itself.
        h().clickRow(group.list, row);
        QCOMPARE(box->toPlainText(), shown);
    }

    // The twin keeps the excerpt escaped for the report; the box shows the
    // page's text as it stood, wrapped so that the keyword is in view.
    void anExcerptShowsThePageTextWithTheKeywordInView()
    {
        const QString keyword = QStringLiteral("&lt;kw&gt;"); // typed so: shown as typed
        // Acme starts at index 93, behind six cells of 15 characters and "<b>". The 80 characters
        // of closing tags at the end hold no space, so wrapping at spaces alone could still leave
        // a line wider than the box.
        const QString pageText = QStringLiteral("<td class=cell>").repeated(6) +
                                 QStringLiteral("<b>Acme</b>") + QStringLiteral("</td>").repeated(16);
        const QString excerpt = EscapeAngles(pageText);
        h().storeSettings([&](MainForm& form, EngineHosts&) {
            form.listReturned.append(QStringLiteral("**** ") + keyword + QStringLiteral(":"));
            form.listReturnedText.append(keyword);
            form.listReturned.append(QStringLiteral("http://page.example/"));
            form.listReturnedText.append(excerpt);
        });
        h().open();
        selectTab(3);
        auto* box = h().find<QPlainTextEdit>(Returned.box);

        // Row 1 is the excerpt: its escaped angles must come back as the characters of the page.
        h().clickRow(Returned.list, 1);
        QCOMPARE(box->toPlainText(), pageText);
        // Lets pending layout work finish before the scroll range and the cursor position are
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
        QTextCursor atKeyword(box->document());
        // Position 93 + 4 = 97 is just behind the keyword. Both rectangles in the next check are
        // in viewport coordinates, so they can be compared directly.
        atKeyword.setPosition(static_cast<int>(pageText.indexOf(QStringLiteral("Acme"))) + 4);
        QVERIFY(box->viewport()->rect().contains(box->cursorRect(atKeyword)));

        // Row 0 is the keyword, which the user typed with "&lt;" in it. Unescaping it like an
        // excerpt would show "<kw>", which is not what was typed.
        h().clickRow(Returned.list, 0);
        QCOMPARE(box->toPlainText(), keyword);

        h().restart();
        // The text list still holds the escaped form after a restart, so unescaping for the box
        // did not touch the stored entry.
        QCOMPARE(h().entriesOf(Returned.twins), (QStringList{keyword, excerpt}));
    }

    void theExcerptBoxesAreEmptyAfterARestart()
    {
        openFilled();
        h().clickRow(New.list, 2);
        QVERIFY(!boxText(New).isEmpty());
        h().restart();
        // The header and four addresses are back, which shows that the restart restored the lists
        // and that the empty boxes are not due to lost results.
        QCOMPARE(rowsOf(h().find<QListView>(New.list)).size(), 5);
        for (const GroupWidgets& group : {New, Current, Removed, Returned}) {
            QCOMPARE(boxText(group), QString());
        }
    }

    void viewFullReportOpensTheReport()
    {
        openFilled();
        auto* view = h().find<QPushButton>(QStringLiteral("Command2"));
        QTest::mouseClick(view, Qt::LeftButton); // no search has written a report yet
        QVERIFY(h().opened().urls.isEmpty());
        writeReport("<table></table>\r\n");
        QTest::mouseClick(view, Qt::LeftButton);
        // Exactly one address: the first click, made without a report, added none, and it raised
        // no message either.
        QCOMPARE(h().opened().urls, QList<QUrl>{QUrl::fromLocalFile(h().program().reportPath())});
        QVERIFY(Dialogs::shownMessages().isEmpty());
    }

    void saveResultsPage_data()
    {
        QTest::addColumn<bool>("reportExists");
        QTest::addColumn<QString>("typed");     // "" cancels
        QTest::addColumn<QString>("existing");  // a file already at the target
        QTest::addColumn<QString>("writtenAs"); // "" when nothing is written
        QTest::addColumn<bool>("saysSomething");
        QTest::newRow("cancelled") << true << QString() << QString() << QString() << false;
        // This name already fits the pattern *.htm*, so it must stay old.html and not gain a
        // second suffix.
        QTest::newRow("onto an existing file")
            << true << QStringLiteral("old.html") << QStringLiteral("old.html") << QStringLiteral("old.html")
            << false;
        QTest::newRow("typed without suffix")
            << true << QStringLiteral("report") << QString() << QStringLiteral("report.htm") << false;
        // The file at the target must survive: without a report to copy, it may not be emptied or
        // removed first.
        QTest::newRow("no report yet")
            << false << QStringLiteral("kept.htm") << QStringLiteral("kept.htm") << QString() << true;
    }

    void saveResultsPage()
    {
        QFETCH(bool, reportExists);
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, writtenAs);
        QFETCH(bool, saysSomething);
        h().open();
        const QByteArray report = "<table><tr><td>the report</td></tr></table>\r\n";
        if (reportExists) {
            writeReport(report);
        }
        const QString folder = h().folders().work() + QStringLiteral("/saved");
        QVERIFY(QDir().mkpath(folder));
        if (!existing.isEmpty()) {
            QFile old(folder + QLatin1Char('/') + existing);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older and longer contents that must go entirely");
        }
        // Must be queued before the shortcut is pressed, because the save dialog takes its answer
        // while the command runs. A null name stands for cancelling.
        Dialogs::queueFileName(typed.isEmpty() ? QString() : folder + QLatin1Char('/') + typed);
        QTest::keyClick(&h().window(), Qt::Key_S, Qt::ControlModifier);

        // The dialog appears in all four rows, also when there is no report to save.
        QCOMPARE(Dialogs::shownSaveDialogs().size(), 1);
        const Dialogs::SaveRequest shown = Dialogs::shownSaveDialogs().constFirst();
        QCOMPARE(shown.title, QStringLiteral("Save File"));
        QCOMPARE(shown.filterName, QStringLiteral("HTML"));
        QCOMPARE(shown.pattern, QStringLiteral("*.htm*"));
        QCOMPARE(shown.proposedName, QString());
        QCOMPARE(Dialogs::shownMessages().size(), saysSomething ? 1 : 0);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        if (writtenAs.isEmpty()) {
            // Cancelling leaves the folder empty, and a failed save leaves just the file that was
            // there.
            QCOMPARE(files, existing.isEmpty() ? QStringList() : QStringList{existing});
            if (!existing.isEmpty()) {
                QVERIFY(contentsOf(folder + QLatin1Char('/') + existing).startsWith("older"));
            }
        } else {
            // One file and no other: neither a leftover of the copying nor a second file under the
            // name without its suffix.
            QCOMPARE(files, QStringList{writtenAs});
            // The old contents are 47 bytes and the report is 45, so writing over the file without
            // shortening it would leave two old bytes at the end.
            QCOMPARE(contentsOf(folder + QLatin1Char('/') + writtenAs), report);
        }
    }

    void saveResultsPageOntoAFullDiskKeepsTheTarget_data()
    {
        QTest::addColumn<int>("reportSize");
        // A small copy fails only when its last bytes are committed.
        QTest::newRow("smaller than a write buffer") << 4 * 1024;
        // Four times the 64 KiB of the disk, so this copy could not fit even if the disk were
        // empty.
        QTest::newRow("larger than the disk") << 256 * 1024;
    }

    // A full disk under the copy: the chosen file keeps what it held, no
    // half copy stays beside it, and the message gives the system's reason.
    void saveResultsPageOntoAFullDiskKeepsTheTarget()
    {
        QFETCH(int, reportSize);
        h().open();
        // Written while the small disk does not exist yet, and outside its folder, so the source
        // of the copy is complete.
        writeReport(QByteArray(reportSize, 'r'));
        const QString folder = h().folders().work() + QStringLiteral("/small");
        const SmallDisk disk(folder, 64 * 1024);
        // Where the disk cannot be mounted the case is skipped with the reason, since a normal
        // folder would never run full.
        if (!disk.mounted()) {
            QSKIP(qPrintable(disk.reason()));
        }
        const QString target = folder + QStringLiteral("/old.htm");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older contents");
        }
        // Comes after the old file is written, because afterwards there would be no room left for
        // it.
        QVERIFY(disk.fill());
        Dialogs::queueFileName(target);
        QTest::keyClick(&h().window(), Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(Dialogs::shownMessages().size(), 1);
        const QString said = Dialogs::shownMessages().constFirst();
        // The expected reason is asked from the system at run time, so the check does not depend
        // on the language of its messages.
        QVERIFY2(said.contains(target + QStringLiteral(" cannot be written: ") +
                               QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(said));
        QCOMPARE(contentsOf(target), QByteArray("older contents"));
        // The filler that used up the space and the old file are all that may be listed;
        // entryList() sorts by name, which gives this order.
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"filler", "old.htm"}));
    }

    void saveResultsPageOffersTheLastName()
    {
        h().open();
        writeReport("r");
        const QString target = h().folders().work() + QStringLiteral("/first.htm");
        Dialogs::queueFileName(target);
        menuEntry(QStringLiteral("mnuSaveResults"))->trigger();
        menuEntry(QStringLiteral("mnuSaveResults"))->trigger();
        QCOMPARE(Dialogs::shownSaveDialogs().size(), 2);
        // The whole path is proposed again, folder included, and not just the file name.
        QCOMPARE(Dialogs::shownSaveDialogs().at(1).proposedName, target);
    }

    void newSessionEmptiesTheElevenListsAndKeepsTheRest()
    {
        openFilled();
        // Fills the box, so that the check below can tell a text that was kept from one that was
        // never there.
        h().clickRow(Current.list, 2);
        const QString excerpt = boxText(Current);
        QVERIFY(!excerpt.isEmpty());
        menuEntry(QStringLiteral("mnuNewSession"))->trigger();
        QVERIFY(Dialogs::shownMessages().isEmpty());
        QCOMPARE(allElevenLists(), QStringList());
        // The command empties the lists but leaves the box as it was, although the entry it came
        // from is gone.
        QCOMPARE(boxText(Current), excerpt);
        QCOMPARE(rowsOf(h().find<QListView>(QStringLiteral("spiderSites"))),
                 QStringList{QStringLiteral("http://crawl.example/")});
        // With empty lists it changes nothing and asks nothing.
        menuEntry(QStringLiteral("mnuNewSession"))->trigger();
        QCOMPARE(allElevenLists(), QStringList());
        // The empty lists must also have been stored, or the old results would return with the
        // next start.
        h().restart();
        QCOMPARE(allElevenLists(), QStringList());
    }

    void clearDatabaseAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void clearDatabaseAsksFirst()
    {
        QFETCH(bool, yes);
        openFilled();
        ResultsDatabase& database = h().program().database();
        QVERIFY(h().program().databaseOpen());
        // One record in each of two tables: after Yes both must be empty, and after No both must
        // be untouched.
        database.AddRecord(Table::Current, {QStringLiteral("http://a.example/"), QStringLiteral("kw"), {}});
        database.AddRecord(Table::Gone, {QStringLiteral("http://b.example/"), QStringLiteral("kw"), 2});
        const QStringList before = allElevenLists();
        // The question waits for its answer inside trigger(), so the answer has to be there
        // beforehand.
        Dialogs::queueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
        menuEntry(QStringLiteral("mnuClearDatabase"))->trigger();
        // Title and text are recorded as one string joined by a colon. Comparing the whole list
        // also shows that nothing else was said.
        QCOMPARE(
            Dialogs::shownMessages(),
            QStringList{QStringLiteral(
                "Erase Database?: This will clear all results of all searches  Do you wish to proceed?")});
        QCOMPARE(database.records(Table::Current).size(), yes ? 0 : 1);
        QCOMPARE(database.records(Table::Gone).size(), yes ? 0 : 1);
        // The window follows the database: Yes empties the lists as well, No leaves each row in
        // place.
        QCOMPARE(allElevenLists(), yes ? QStringList() : before);
    }

    void clearDatabaseThenASearchFindsNoEarlierRecord()
    {
        LoopbackWeb web;
        QVERIFY(web.start());
        const QString page = web.url(QStringLiteral("/p.html"));
        web.setPage(EngineAddress(engineTable().at(0), QString(), QStringLiteral("acme")).mid(7),
                    "<a href=\"" + page.toUtf8() + "\">p</a>");
        web.setPage(QStringLiteral("/p.html"), "acme");
        h().storeSettings([&web](MainForm& form, EngineHosts& hosts) {
            // Points all engine hosts to the loopback server, so the search sends no query to a
            // real engine.
            for (const QString& key : EngineHosts::keys()) {
                hosts.setHost(key, web.host());
            }
            form.timeOutAdjustSlider.setValue(1);
        });
        h().open();
        // Records the very page that the search is going to find. If this record outlived the
        // clearing, the page would count as already known and not as new.
        h().program().database().AddRecord(Table::Current, {page, QStringLiteral("acme"), {}});
        Dialogs::queueAnswer(MessageAnswer::Yes);
        menuEntry(QStringLiteral("mnuClearDatabase"))->trigger();
        // Has to come after the clearing, which empties the keyword list too; added earlier, the
        // search would have no keyword.
        h().form().trademarks.append(QStringLiteral("acme"));
        h().window().startSearch();
        QCOMPARE(rowsOf(h().find<QListView>(New.list)), (QStringList{QStringLiteral("**** acme:"), page}));
        // The keyword header appears even when no address follows it.
        QCOMPARE(rowsOf(h().find<QListView>(Current.list)), QStringList{QStringLiteral("**** acme:")});
    }

    void clearDatabaseWithoutADatabaseChangesNothing()
    {
        // Has to be in place before openFilled(), since the program opens its database on
        // starting. The name is relative and so depends on the current folder at this point.
        QFile garbage(QStringLiteral("QVN.mdb"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
        // Puts the bytes on disk before the program tries to open the file; without it some could
        // still be in the buffer.
        garbage.close();
        openFilled();
        QVERIFY(!h().program().databaseOpen());
        const QStringList before = allElevenLists();
        Dialogs::queueAnswer(MessageAnswer::Yes);
        menuEntry(QStringLiteral("mnuClearDatabase"))->trigger();
        // First the question, then the notice that nothing was erased: the answer Yes is accepted
        // but cannot be carried out.
        QCOMPARE(Dialogs::shownMessages().size(), 2);
        QVERIFY(Dialogs::shownMessages().at(1).contains(QStringLiteral("nothing was erased")));
        QCOMPARE(allElevenLists(), before);
        // The unreadable file is neither replaced by a new database nor changed.
        QCOMPARE(contentsOf(QStringLiteral("QVN.mdb")), QByteArray(4096, 'x'));
    }

    // While the links are gathered the report is still the last search's,
    // and Save Results Page copies it; verification writes it anew, and the
    // command waits for it.
    void saveResultsPageWaitsOnlyForVerification()
    {
        LoopbackWeb web;
        QVERIFY(web.start());
        // Answers trickle in, which stretches gathering and verification so that the timer below
        // gets a turn in both. The 60 blanks added to each page lengthen them further.
        web.setDefaultFault(Fault::Drip);
        web.setDripPace(8, 5);
        const QString page = web.url(QStringLiteral("/p1.html"));
        web.setPage(EngineAddress(engineTable().at(0), QString(), QStringLiteral("kw")).mid(7),
                    "<a href=\"" + page.toUtf8() + "\">one</a>" + QByteArray(60, ' '));
        web.setPage(QStringLiteral("/p1.html"), "kw" + QByteArray(60, ' '));
        h().storeSettings([&web](MainForm& form, EngineHosts& hosts) {
            for (const QString& key : EngineHosts::keys()) {
                hosts.setHost(key, web.host());
            }
            form.trademarks.append(QStringLiteral("kw"));
            form.timeOutAdjustSlider.setValue(2);
        });
        h().open();
        const QByteArray previous = "<table><tr><td>the last report</td></tr></table>\r\n";
        writeReport(previous);
        const QString copy = h().folders().work() + QStringLiteral("/gathered.htm");
        QAction* save = menuEntry(QStringLiteral("mnuSaveResults"));
        auto* file = h().window().findChild<QMenu*>(QStringLiteral("mnuFile"));
        bool savedWhileGathering = false;
        bool triedWhileVerifying = false;
        QTimer watch;
        // With an interval of 0 the timer fires whenever the event loop has nothing else to do, so
        // it gets its turns while startSearch() is processing events.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!h().program().isSearching()) {
                return;
            }
            // Sent by hand because the menu is never opened here. It gives the window the occasion
            // to bring the entries up to date before they are checked.
            Q_EMIT file->aboutToShow();
            if (h().program().mayRun(WindowCommand::SaveResultsPage) && !savedWhileGathering) {
                // Set before the command is triggered, so that a tick arriving during the save
                // does not start a second one.
                savedWhileGathering = true;
                QVERIFY(save->isEnabled());
                Dialogs::queueFileName(copy);
                save->trigger();
            } else if (!h().program().mayRun(WindowCommand::SaveResultsPage) && !triedWhileVerifying) {
                triedWhileVerifying = true;
                QVERIFY(!save->isEnabled());
                // Calls the method directly, because a disabled action ignores trigger(). The
                // method must hold back by itself.
                h().window().saveResultsPage();
            }
        });
        watch.start();
        h().window().startSearch();
        watch.stop();

        QVERIFY(savedWhileGathering);
        QVERIFY(triedWhileVerifying);
        // The copy is the earlier report in full, not a part of the one being written.
        QCOMPARE(contentsOf(copy), previous);
        // One dialog in total: the call during verification returned without asking for a name.
        QCOMPARE(Dialogs::shownSaveDialogs().size(), 1);
        QVERIFY(save->isEnabled());
        // The report now names the page that was found, so verification did replace the earlier
        // one, and the copy was taken in time.
        QVERIFY(contentsOf(h().program().reportPath()).contains(page.toUtf8()));
    }

    void maintenanceWaitsForARunningSearch()
    {
        LoopbackWeb web;
        QVERIFY(web.start());
        web.setDefaultFault(Fault::Drip);
        // A dripping page of blanks has no link to follow, so it yields no results and just keeps
        // the search busy.
        web.setPage(EngineAddress(engineTable().at(0), QString(), QStringLiteral("kw")).mid(7),
                    QByteArray(100, ' '));
        h().storeSettings([&web](MainForm& form, EngineHosts& hosts) {
            for (const QString& key : EngineHosts::keys()) {
                hosts.setHost(key, web.host());
            }
            form.trademarks.append(QStringLiteral("kw"));
            form.excluded.append(QStringLiteral("partner.example"));
            form.timeOutAdjustSlider.setValue(1);
        });
        h().open();
        // Gives Clear Database something to erase, so that a wrongly accepted command would show.
        h().program().database().AddRecord(Table::Gone,
                                           {QStringLiteral("http://b.example/"), QStringLiteral("kw"), 1});
        bool tried = false;
        // Queued now, but it runs only once startSearch() processes events, which is after the
        // search has begun.
        QTimer::singleShot(0, [&] {
            tried = true;
            QVERIFY(h().program().isSearching());
            for (const QString& entry : {QStringLiteral("mnuNewSession"), QStringLiteral("mnuClearDatabase"),
                                         QStringLiteral("mnuExportResults"), QStringLiteral("mnuWebAccess"),
                                         QStringLiteral("mnuSearchSources"), QStringLiteral("mnuSchedule")}) {
                QVERIFY2(!menuEntry(entry)->isEnabled(), qPrintable(entry));
            }
            // The methods are called directly, past their disabled entries, to show that they
            // refuse by themselves while a search runs.
            h().window().newSession();
            // With Yes waiting, a clearDatabase() that got as far as its question would go on to
            // erase. The empty message list at the end shows that it did not even ask.
            Dialogs::queueAnswer(MessageAnswer::Yes);
            h().window().clearDatabase();
            QCOMPARE(h().form().excluded.count(), 1);
            QCOMPARE(h().form().trademarks.count(), 1);
            // Ends the search here, so that startSearch() need not wait for the dripping answers
            // to run out.
            h().window().stopSearch();
        });
        h().window().startSearch();
        // Without this the case could pass although the timer never fired and nothing had been
        // checked.
        QVERIFY(tried);
        QVERIFY(Dialogs::shownMessages().isEmpty());
        QCOMPARE(h().program().database().records(Table::Gone).size(), 1);
        // The entries must become available again once the search is over, not just be blocked
        // during it.
        QVERIFY(menuEntry(QStringLiteral("mnuNewSession"))->isEnabled());
    }
};

QTEST_MAIN(ResultsViewerTest)
#include "ResultsViewerTest.moc"
