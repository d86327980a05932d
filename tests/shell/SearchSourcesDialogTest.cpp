/*
 * Drives the modal search sources dialog of a real main window through its named widgets, and
 * checks what it shows and what reaches the settings file. A test that needs given rows stores
 * them first, then opens the window, works the dialog inside the callback of inDialogOf, and reads
 * the outcome back from the file. The Try tests point their rows at web servers run by the test
 * itself, so the requests can be counted. The helpers at the top share one table layout: column 0
 * holds the tick, 1 the name, 2 the kind, 3 the address, 4 the keyword and 5 a field whose meaning
 * depends on the kind.
 */
#include "WindowHarness.h"
#include "session/CatalogueSources.h"
#include "settings/WebAccessSettings.h"
#include "shell/Dialogs.h"
#include "sources/ReadySources.h"
#include "sources/StoredSources.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/loopback/LoopbackWeb.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace qv;

namespace {

// The dialog must have a table of this object name, as the result of the lookup is dereferenced
// unchecked.
QTableWidget& tableOf(QDialog& dialog)
{
    return *dialog.findChild<QTableWidget*>(QStringLiteral("sourcesTable"));
}

// QPushButton::click runs the connected slots before it returns, so the next line of a test sees
// their outcome. A disabled button ignores it.
void click(QDialog& dialog, const QString& button)
{
    dialog.findChild<QPushButton*>(button)->click();
}

// OK is a standard button of the button box and is reached through it, not by an object name. On
// return the dialog has either closed or refused, so isVisible can be checked at once.
void pressOk(QDialog& dialog)
{
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("searchSourcesButtons"))
        ->button(QDialogButtonBox::Ok)
        ->click();
}

// Fills the row as typing and choosing in it does.
void fillRow(QDialog& dialog, int row, const SearchSource& source)
{
    QTableWidget& table = tableOf(dialog);
    // The tick is the check state of the item in column 0, not a widget of its own.
    table.item(row, 0)->setCheckState(source.enabled ? Qt::Checked : Qt::Unchecked);
    table.item(row, 1)->setText(source.name);
    auto* kind = qobject_cast<QComboBox*>(table.cellWidget(row, 2));
    // Each kind is kept as an int in the combo's item data, so it is found by value, whatever its
    // label or place in the list.
    kind->setCurrentIndex(kind->findData(int(source.kind)));
    table.item(row, 3)->setText(source.addressTemplate);
    table.item(row, 4)->setText(source.keyword);
    // Column 5 serves two purposes. A Json row takes its two paths parted by a comma, for example
    // "data.children,data.url"; a row of another kind takes its link parameter, which is empty for
    // most rows here.
    table.item(row, 5)->setText(source.kind == SourceKind::Json ? source.listPath + u',' + source.addressPath
                                                                : source.linkParameter);
}

// Relies on Add putting the new row last, which makes its index rowCount() - 1. The new row is
// also left selected, so a click on Remove or Move Up straight after this call acts on it.
void addRow(QDialog& dialog, const SearchSource& source)
{
    click(dialog, QStringLiteral("sourceAdd"));
    fillRow(dialog, tableOf(dialog).rowCount() - 1, source);
}

// Names from top to bottom. The table's order is also the order in which OK stores the rows, so
// this shows the effect of moves before anything is saved.
QStringList namesIn(QDialog& dialog)
{
    QStringList names;
    for (int row = 0; row < tableOf(dialog).rowCount(); ++row) {
        names << tableOf(dialog).item(row, 1)->text();
    }
    return names;
}

// The raw text lets a test check that a section is missing altogether, or that not a character
// changed. A file that cannot be opened, such as one not written yet, reads as empty.
QString settingsText()
{
    QFile file(SettingsStore::defaultFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Reads through a store of its own and not through the window's, so only what reached the file
// counts.
SearchSources storedSources()
{
    SettingsStore fresh;
    return loadSearchSources(fresh, {}).sources;
}

// One sample is turned on and the other off, so a tick that is lost or put on the wrong row shows
// up in the comparisons.
const SearchSource Searx{QStringLiteral("searx"), SourceKind::SearxngJson,
                         QStringLiteral("https://searx.test/search?q={query}&format=json"), true};
const SearchSource Alerts{QStringLiteral("alerts"), SourceKind::Feed,
                          QStringLiteral("https://alerts.test/feed?q={query}"), false};

} // namespace

// Tools > Search Sources... driven as a user drives it.
class SearchSourcesDialogTest : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() for each test and data row, so no window or logged message carries over
    // from one to the next.
    std::unique_ptr<test::WindowHarness> m_harness;
    // Valid only between init() and cleanup(), while m_harness holds an object.
    test::WindowHarness& h() { return *m_harness; }

    // Called before h().open(), so that the window starts with these settings. Storing an empty
    // list differs from storing nothing: after an empty list the dialog opens with no rows, while
    // without stored rows it opens with those of defaultSearchSources().
    void storeSources(const SearchSources& sources, bool modernWeb)
    {
        SettingsStore store;
        saveSearchSources(store, sources);
        WebAccessSettings web;
        web.modernWeb = modernWeb;
        saveWebAccess(store, web);
        // A failure here returns from this helper only; the test is marked as failed but its next
        // lines still run.
        QVERIFY(store.sync());
    }

    // Selects the only row, types the query, clicks Try; what it then says.
    QString tryOnlyRow(const QString& entry = QStringLiteral("mnuSearchSources"))
    {
        QString said;
        // QVERIFY contains a plain return, which a function returning QString cannot have, so the
        // checks run in a lambda that returns nothing. If one fails, the text stays empty and the
        // caller's comparison fails as well.
        [&] {
            QVERIFY(h().inDialogOf(entry, [&](QDialog& dialog) {
                tableOf(dialog).selectRow(0);
                dialog.findChild<QLineEdit*>(QStringLiteral("tryQuery"))
                    ->setText(QStringLiteral("Acme Widgets"));
                // The click returns only when the try has ended, by an answer or by a failure, so
                // the label can be read on the next line.
                click(dialog, QStringLiteral("sourceTry"));
                said = dialog.findChild<QLabel*>(QStringLiteral("tryResult"))->text();
            }));
        }();
        return said;
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<test::WindowHarness>(); }
    void cleanup() { m_harness.reset(); }

    // Nothing is stored beforehand, so the table shows the default rows, all unticked. The
    // callback ends with the dialog still open, and inDialogOf then rejects it; that is the cancel
    // this test is about.
    void theReadyAndCatalogueRowsComeTurnedOffAndCancelWritesNothing()
    {
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("searchSourcesDialog"));
            QVERIFY(dialog.isModal());
            QVERIFY(
                dialog.findChild<QLabel*>(QStringLiteral("catalogueNote"))->text().contains(u"long gone"));
            // With no stored rows there is none that could not be read, so the label for those
            // stays hidden.
            QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("sourcesLeftOut"))->isVisible());
            QTableWidget& table = tableOf(dialog);
            const QString note = dialog.findChild<QLabel*>(QStringLiteral("catalogueNote"))->text();
            for (const char* said : {"other people's services", "may change or refuse programs",
                                     "Try shows whether one answers today", "scripts/local-metasearch.sh",
                                     "alert service delivers its results as a feed"}) {
                // The phrase doubles as the failure message, so a failed run names the one that is
                // missing.
                QVERIFY2(note.contains(QLatin1String(said)), said);
            }
            // Count, order and names must all match the defaults, row by row.
            QCOMPARE(table.rowCount(), defaultSearchSources().size());
            for (int row = 0; row < table.rowCount(); ++row) {
                QCOMPARE(table.item(row, 0)->checkState(), Qt::Unchecked);
                QCOMPARE(table.item(row, 1)->text(), defaultSearchSources().at(row).name);
            }
            // Each ready row says what it is when selected.
            table.selectRow(0);
            const QString hint = dialog.findChild<QLabel*>(QStringLiteral("sourceHint"))->text();
            // Only the beginning is compared, so the hint may say more after the row's
            // description.
            QVERIFY2(hint.startsWith(defaultSearchSources().constFirst().description), qPrintable(hint));
            // Gives Cancel something to throw away: one row added and removed again, and one added
            // and left in the table.
            addRow(dialog, Searx);
            click(dialog, QStringLiteral("sourceRemove"));
            addRow(dialog, Alerts);
        }));
        // The section must be absent, not just free of the new row: writing back the unchanged
        // default rows would fail here too.
        QVERIFY(!settingsText().contains(QStringLiteral("[SearchSources]")));
    }

    void okWritesTheRowsInTheirOrderAfterMovesAndRemoval()
    {
        // An empty stored list keeps the default rows out, so the table holds just the three rows
        // added below.
        storeSources({}, true);
        h().open();
        const SearchSource third{QStringLiteral("third"), SourceKind::ResultsPage,
                                 QStringLiteral("http://find.test/?q={query}"), true};
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            QCOMPARE(tableOf(dialog).rowCount(), 0);
            addRow(dialog, Searx);
            addRow(dialog, Alerts);
            addRow(dialog, third);
            click(dialog, QStringLiteral("sourceMoveUp")); // third is selected
            QCOMPARE(namesIn(dialog), (QStringList{Searx.name, third.name, Alerts.name}));
            // The selection moves with the row. From searx, third, alerts this click lifts third
            // to the top; had the selection stayed behind at row 2, alerts would have moved
            // instead.
            click(dialog, QStringLiteral("sourceMoveUp"));
            click(dialog, QStringLiteral("sourceMoveUp")); // already first: stays
            QCOMPARE(namesIn(dialog), (QStringList{third.name, Searx.name, Alerts.name}));
            // Row 1 is searx now. One step down makes it last, and the second click must change
            // nothing.
            tableOf(dialog).selectRow(1);
            click(dialog, QStringLiteral("sourceMoveDown"));
            click(dialog, QStringLiteral("sourceMoveDown")); // already last: stays
            QCOMPARE(namesIn(dialog), (QStringList{third.name, Alerts.name, Searx.name}));
            // Row 0 is third, so alerts and then searx are left to be stored.
            tableOf(dialog).selectRow(0);
            click(dialog, QStringLiteral("sourceRemove"));
            pressOk(dialog);
            QVERIFY(!dialog.isVisible());
        }));
        // OK reports a refused row or a failed save in a message, so an empty log means that
        // neither happened.
        QVERIFY(Dialogs::shownMessages().isEmpty());
        h().restart(); // closing the window saves the rest of the settings around them
        // Compares the sources themselves and not just their names, so the kind, the address and
        // the tick must survive the trip through the file.
        QCOMPARE(storedSources(), (SearchSources{Alerts, Searx}));

        // Opened again, it shows what it wrote.
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            QCOMPARE(namesIn(dialog), (QStringList{Alerts.name, Searx.name}));
            // Searx is the sample that is turned on, and it now stands in row 1.
            QCOMPARE(tableOf(dialog).item(1, 0)->checkState(), Qt::Checked);
            auto* kind = qobject_cast<QComboBox*>(tableOf(dialog).cellWidget(0, 2));
            QCOMPARE(kind->currentText(), QStringLiteral("Feed"));
        }));
    }

    // Each case is typed into the second row, below a good one. The messages count rows from 1, so
    // the row at index 1 is called Row 2.
    void okRefusesARowItCannotAskAndSavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("addressTemplate");
        QTest::addColumn<QString>("message");
        // The tags in the name must come back in the message as they were typed.
        QTest::newRow("no {query}") << QStringLiteral("<b>x</b>")
                                    << QStringLiteral("https://searx.test/search")
                                    << QStringLiteral(
                                           "Row 2, \"<b>x</b>\": The address has no {query} where the "
                                           "query goes. Only a feed may have an address without it. "
                                           "Nothing was saved.");
        QTest::newRow("not http") << QStringLiteral("ftp") << QStringLiteral("ftp://files.test/{query}")
                                  << QStringLiteral("Row 2, \"ftp\": The address must begin with http:// or "
                                                    "https://. Nothing was saved.");
        // With no name to quote, the message tells the row by its number alone.
        QTest::newRow("no name") << QString() << QStringLiteral("https://searx.test/?q={query}")
                                 << QStringLiteral("Row 2: The source has no name. Nothing was saved.");
    }

    void okRefusesARowItCannotAskAndSavesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, addressTemplate);
        QFETCH(QString, message);
        storeSources({}, true);
        // Taken before the window opens and compared while it is still open, because closing the
        // window saves other settings and would change the text.
        const QString before = settingsText();
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            addRow(dialog, Searx);
            addRow(dialog, {name, SourceKind::SearxngJson, addressTemplate, true});
            // Selects the good row first, so that the check of currentRow() below proves that OK
            // itself went to the row it refused.
            tableOf(dialog).selectRow(0);
            pressOk(dialog);
            // A refusal leaves the dialog open with the typed values in place, ready to be
            // corrected.
            QVERIFY(dialog.isVisible());
            QCOMPARE(tableOf(dialog).currentRow(), 1);
            QCOMPARE(tableOf(dialog).item(1, 1)->text(), name);
        }));
        QCOMPARE(Dialogs::shownMessages(), QStringList{QStringLiteral("Quorvane: ") + message});
        // The whole file is unchanged, so the good first row was not saved by itself either.
        QCOMPARE(settingsText(), before);
    }

    void aStoredRowThatCannotBeReadIsSaidAndTheOthersShown()
    {
        storeSources({Searx, Alerts}, true);
        {
            SettingsStore store;
            // The row keys count from 1, so Kind1 belongs to searx. Its kind becomes a word that
            // names none, and only alerts can still be shown.
            store.WriteSetting(QStringLiteral("SearchSources"), QStringLiteral("Kind1"), QStringLiteral("gopher"));
            QVERIFY(store.sync());
        }
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            QCOMPARE(namesIn(dialog), QStringList{Alerts.name});
            auto* leftOut = dialog.findChild<QLabel*>(QStringLiteral("sourcesLeftOut"));
            QVERIFY(leftOut->isVisible());
            // The label quotes the value it could not read, so the user can find it in the
            // settings file.
            QVERIFY2(leftOut->text().contains(u"\"gopher\""), qPrintable(leftOut->text()));
        }));
    }

    void tryOverTheModernWebSaysHowManyLinksCameBackOrWhyNone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("said");
        // The expected text is looked for inside the label's text, so a case may give just the
        // part that matters.
        QTest::newRow("links")
            << 200
            << QByteArray("{\"results\":[{\"url\":\"http://a.test/1\"},{\"url\":\"http://b.test/2\"}]}")
            << false << QStringLiteral("2 links came back:\nhttp://a.test/1\nhttp://b.test/2");
        QTest::newRow("one link") << 200 << QByteArray("{\"results\":[{\"url\":\"http://a.test/1\"}]}")
                                  << false << QStringLiteral("1 link came back:\nhttp://a.test/1");
        // Six links against a list that stops at five: the count tells the full number, and the
        // sixth address is not shown.
        QTest::newRow("more links than shown")
            << 200
            << QByteArray("{\"results\":[{\"url\":\"http://a.test/1\"},{\"url\":\"http://a.test/2\"},"
                          "{\"url\":\"http://a.test/3\"},{\"url\":\"http://a.test/4\"},"
                          "{\"url\":\"http://a.test/5\"},{\"url\":\"http://a.test/6\"}]}")
            << false
            << QStringLiteral("6 links came back; the first 5:\nhttp://a.test/1\nhttp://a.test/2\n"
                              "http://a.test/3\nhttp://a.test/4\nhttp://a.test/5");
        // The source's name is part of this message, and its tags must appear as plain characters.
        QTest::newRow("server error")
            << 500 << QByteArray("oops") << false << QStringLiteral("<b>x</b> answered with status 500.");
        // The server holds its answer back, so the status plays no part and the time-out has to
        // end the try.
        QTest::newRow("no answer in time")
            << 200 << QByteArray() << true << QStringLiteral("could not be fetched");
    }

    void tryOverTheModernWebSaysHowManyLinksCameBackOrWhyNone()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(QString, said);
        test::HttpLoopbackWeb web;
        const quint16 port = web.listenPlain();
        QVERIFY(port != 0);
        test::HttpAnswer answer;
        answer.status = status;
        answer.body = body;
        answer.stall = stall;
        answer.headers = {{"Content-Type", "application/json"}};
        // The path as it must arrive: the placeholder gives way to the typed words, with the space
        // sent as %20.
        web.setAnswer(QStringLiteral("/search?q=Acme%20Widgets&format=json"), answer);
        const QString address = test::loopbackUrl(QStringLiteral("http"), port, QStringLiteral("/search"));
        // The row is stored turned off, and Try asks it all the same.
        storeSources({{QStringLiteral("<b>x</b>"), SourceKind::SearxngJson,
                       address + QStringLiteral("?q={query}&format=json"), false}},
                     true);
        // A short time-out lets the stalled case end well inside the ten seconds allowed below.
        h().storeSettings([](MainForm& form, EngineHosts&) { form.timeOutAdjustSlider.setValue(1); });
        h().open();
        QElapsedTimer clock;
        clock.start();
        const QString shown = tryOnlyRow();
        QVERIFY2(shown.contains(said), qPrintable(shown));
        QVERIFY(clock.elapsed() < 10'000);
        // One request in each case, so an error status or a time-out does not lead to a second
        // attempt.
        QCOMPARE(web.requests().size(), 1);
        QVERIFY(web.requests().constFirst().contains("User-Agent: Quorvane/"));
    }

    void cancelEndsAWaitingTryAndClosesTheDialog()
    {
        test::HttpLoopbackWeb web;
        const quint16 port = web.listenPlain();
        QVERIFY(port != 0);
        test::HttpAnswer stalled;
        stalled.stall = true;
        web.setAnswer(QStringLiteral("/search?q=kw&format=json"), stalled);
        storeSources({{QStringLiteral("slow"), SourceKind::SearxngJson,
                       test::loopbackUrl(QStringLiteral("http"), port,
                                         QStringLiteral("/search?q={query}&format=json")),
                       true}},
                     true);
        // A long time-out, so that it is Cancel and not the time-out that ends the try.
        h().storeSettings([](MainForm& form, EngineHosts&) { form.timeOutAdjustSlider.setValue(30); });
        h().open();
        QElapsedTimer clock;
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            tableOf(dialog).selectRow(0);
            dialog.findChild<QLineEdit*>(QStringLiteral("tryQuery"))->setText(QStringLiteral("kw"));
            // Has to be set before Try is clicked, because that click does not return while the
            // try waits. The timer can fire only if the dialog keeps handling events meanwhile,
            // and the 300 ms leave the request time to go out.
            QTimer::singleShot(300, &dialog, [&dialog] {
                dialog.findChild<QDialogButtonBox*>(QStringLiteral("searchSourcesButtons"))
                    ->button(QDialogButtonBox::Cancel)
                    ->click();
            });
            clock.start();
            click(dialog, QStringLiteral("sourceTry"));
            QVERIFY(clock.elapsed() < 10'000);
            // One Cancel did both: the try has ended and the dialog is already closed when the
            // click on Try returns.
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }));
        // The request did arrive, so Cancel met a try that was under way and not one yet to start.
        QCOMPARE(web.requests().size(), 1);
        QCOMPARE(storedSources().constFirst().name, QStringLiteral("slow"));
    }

    // With the modern web stored as off, the same button goes through the classic fetch, here on a
    // page of plain links.
    void tryOverTheClassicWebReadsAResultsPage()
    {
        test::LoopbackWeb web;
        QVERIFY(web.start());
        web.setPage(QStringLiteral("/find?q=Acme%20Widgets"),
                    "<html><a href=\"http://a.test/1\">1</a> <a href=\"http://b.test/2\">2</a>"
                    " <a href=\"http://c.test/3\">3</a></html>");
        storeSources({{QStringLiteral("finder"), SourceKind::ResultsPage,
                       web.url(QStringLiteral("/find?q={query}")), true}},
                     false);
        h().open();
        QCOMPARE(tryOnlyRow(),
                 QStringLiteral("3 links came back:\nhttp://a.test/1/\nhttp://b.test/2/\nhttp://c.test/3/"));
        QCOMPARE(web.requestedPaths(), QStringList{QStringLiteral("/find?q=Acme%20Widgets")});
    }

    // The classic fetch asks no https address: Try says what to turn on.
    void tryOnAnHttpsRowWithTheModernWebOffSaysItNeedsIt()
    {
        test::LoopbackWeb web;
        QVERIFY(web.start());
        SearchSource https = Searx;
        // Takes the address of the running server and changes only its scheme, so the https is the
        // one reason to refuse it.
        https.addressTemplate = web.url(QStringLiteral("/search?q={query}"))
                                    .replace(QStringLiteral("http:"), QStringLiteral("https:"));
        storeSources({https}, false);
        h().open();
        const QString said = tryOnlyRow();
        QVERIFY2(said.contains(QStringLiteral("https needs the modern web")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Tools > Web Access")), qPrintable(said));
        // The refusal comes before any fetch: the server was asked for nothing.
        QVERIFY(web.requestedPaths().isEmpty());
    }

    // A new row shows where the query goes; Add Ready Row adds a ready row
    // turned off; the newer kinds' fields are written and shown again.
    void newRowsReadyRowsAndTheNewerFields()
    {
        storeSources({}, true);
        h().open();
        // The address has no {query}, which OK accepts from a feed only. The three sources use a
        // different newer field each: the keyword, the two paths, and the link parameter.
        SearchSource alert{QStringLiteral("Acme alert"), SourceKind::Feed,
                           QStringLiteral("https://alerts.test/feeds/12/34"), true};
        alert.keyword = QStringLiteral("Acme");
        SearchSource listing{QStringLiteral("listing"), SourceKind::Json,
                             QStringLiteral("https://l.test/search.json?q={query}"), true};
        listing.listPath = QStringLiteral("data.children");
        listing.addressPath = QStringLiteral("data.url");
        SearchSource page{QStringLiteral("page"), SourceKind::ResultsPage,
                          QStringLiteral("https://p.test/html?q={query}"), false};
        page.linkParameter = QStringLiteral("uddg");
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            click(dialog, QStringLiteral("sourceAdd"));
            QVERIFY(tableOf(dialog).item(0, 3)->text().contains(QueryPlaceholder));
            click(dialog, QStringLiteral("sourceRemove"));
            // The ready rows' actions count from 1, so readyRow1 stands for the first of
            // readySources().
            dialog.findChild<QAction*>(QStringLiteral("readyRow1"))->trigger();
            QCOMPARE(namesIn(dialog), QStringList{readySources().constFirst().name});
            QCOMPARE(tableOf(dialog).item(0, 0)->checkState(), Qt::Unchecked);
            addRow(dialog, alert);
            // A feed address without the placeholder is the same whatever is searched for, and the
            // hint has to tell the user how often it is asked.
            QVERIFY2(
                dialog.findChild<QLabel*>(QStringLiteral("sourceHint"))->text().contains(u"once per search"),
                qPrintable(dialog.findChild<QLabel*>(QStringLiteral("sourceHint"))->text()));
            addRow(dialog, listing);
            addRow(dialog, page);
            pressOk(dialog);
            QVERIFY(!dialog.isVisible());
        }));
        QVERIFY2(Dialogs::shownMessages().isEmpty(), qPrintable(Dialogs::shownMessages().join(u'\n')));
        // The rows went in as ready row, alert, listing, page, which gives the row numbers 1, 2
        // and 3 used below.
        QCOMPARE(storedSources(), (SearchSources{readySources().constFirst(), alert, listing, page}));
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            QCOMPARE(tableOf(dialog).item(1, 4)->text(), QStringLiteral("Acme"));
            // Typed without a space and shown with one: the text was split into two paths when
            // stored and is joined again from them.
            QCOMPARE(tableOf(dialog).item(2, 5)->text(), QStringLiteral("data.children, data.url"));
            QCOMPARE(tableOf(dialog).item(3, 5)->text(), QStringLiteral("uddg"));
        }));
    }

    void outsideTextIsShownAsItIs()
    {
        // Stored directly, this row passes by the check that OK makes. Try has to refuse it by
        // itself, with the same sentence that OK uses.
        storeSources(
            {{QStringLiteral("<b>x</b>"), SourceKind::SearxngJson, QStringLiteral("https://x.test/"), false}},
            true);
        h().open();
        QCOMPARE(tryOnlyRow(),
                 QStringLiteral("The address has no {query} where the query goes. Only a feed may "
                                "have an address without it."));
        QVERIFY(h().inDialogOf(QStringLiteral("mnuSearchSources"), [&](QDialog& dialog) {
            QCOMPARE(tableOf(dialog).item(0, 1)->text(), QStringLiteral("<b>x</b>"));
            // A label left at Qt's automatic format would render tags in a source's name or in an
            // answer, so each one must be set to plain text.
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
            QVERIFY(!dialog.findChild<QLineEdit*>(QStringLiteral("tryQuery"))->accessibleName().isEmpty());
        }));
    }
};

// Makes a main() that runs the tests under a QApplication. The moc file is included after it
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(SearchSourcesDialogTest)
#include "SearchSourcesDialogTest.moc"
