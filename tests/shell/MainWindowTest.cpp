/*
 * Opens the main window through a WindowHarness and checks what a user meets there: captions,
 * menus, tool tips, start-up messages and what a restart brings back. The free functions at the
 * top turn widgets into plain strings, so that expectations can be written as string lists.
 * keptLists ties each saved section to its form member and its list view, and the first-start and
 * restart tests both walk that table. Widgets are found by object name, so names are part of what
 * these tests depend on. Within one test the window can be closed and opened again, with the
 * settings file carrying values across.
 */
#include "WindowHarness.h"
#include "core/Version.h"
#include "shell/AboutDialog.h"
#include "shell/Dialogs.h"
#include "shell/SplashWindow.h"
#include "shell/StartupSteps.h"
#include "shell/SystemInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

using namespace qv;
using namespace qv::test;

namespace {

// The lists that survive a restart: the section the settings file keeps each
// in, and the object name of the list box that shows it.
struct KeptList
{
    QString section;
    // A pointer to member rather than to a list, so the same entry can be applied to the form
    // before a restart and to the one after it, as form.*kept.list.
    ListModel MainForm::*list;
    QString viewName;
};

// Built on the first call and shared from then on. The order matters to the restart test, which
// derives the number of entries it adds from a list's position here.
const QList<KeptList>& keptLists()
{
    static const QList<KeptList> lists{
        {QStringLiteral("trademarks"), &MainForm::trademarks, QStringLiteral("trademarks")},
        {QStringLiteral("excluded"), &MainForm::excluded, QStringLiteral("excluded")},
        {QStringLiteral("current_sites"), &MainForm::listCurrent, QStringLiteral("listCurrent")},
        {QStringLiteral("current_sites_text"), &MainForm::listCurrentText, QStringLiteral("listCurrentText")},
        {QStringLiteral("new_sites"), &MainForm::listNew, QStringLiteral("listNew")},
        {QStringLiteral("new_sites_text"), &MainForm::listNewText, QStringLiteral("listNewText")},
        {QStringLiteral("removed_sites"), &MainForm::listRemoved, QStringLiteral("listRemoved")},
        {QStringLiteral("removed_sites_text"), &MainForm::listRemovedText, QStringLiteral("listRemovedText")},
        {QStringLiteral("returned_sites"), &MainForm::listReturned, QStringLiteral("listReturned")},
        {QStringLiteral("returned_sites_text"), &MainForm::listReturnedText,
         QStringLiteral("listReturnedText")},
        {QStringLiteral("results"), &MainForm::results, QStringLiteral("results")},
    };
    return lists;
}

// Removes each ampersand, so "E&xit" becomes "Exit"; a doubled one, which Qt would draw as a
// single ampersand, disappears as well.
QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Searches the whole subtree, hidden widgets included. The result runs labels, buttons, frames
// rather than in screen order, so it suits a test for membership, not for sequence.
QStringList captionsOf(const QWidget& tab)
{
    QStringList captions;
    for (const QLabel* label : tab.findChildren<QLabel*>()) {
        captions << withoutMnemonic(label->text());
    }
    for (const QAbstractButton* button : tab.findChildren<QAbstractButton*>()) {
        captions << withoutMnemonic(button->text());
    }
    for (const QGroupBox* frame : tab.findChildren<QGroupBox*>()) {
        captions << withoutMnemonic(frame->title());
    }
    return captions;
}

// Writes an entry as "text|shortcut", so one without a shortcut ends in a bare bar: "&Save Results
// Page|Ctrl+S" but "&Refresh|". A separator becomes "-". Ampersands stay, so the mnemonics are
// compared too.
QStringList menuEntries(QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
        } else {
            entries << action->text() + QStringLiteral("|") + action->shortcut().toString();
        }
    }
    return entries;
}

// What a tool tip draws: rich text as its document shows it, else the text.
QString drawnText(const QString& tip)
{
    // The tool tip's label guesses its format with the same function, so text that only looks like
    // markup would lose its tags when drawn. Comparing the drawn text catches that, where
    // comparing the raw tip would not.
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// Shows the list view in front, with the tab and panel that hold it, so a
// list that is bound only once seen gets its model.
void bringToFront(QWidget* view)
{
    // Climbs from the view to the window. Where a parent is a stacked widget, the ancestor just
    // below it is the page to select. Tab widgets need no case of their own, as they keep their
    // pages in an internal QStackedWidget.
    for (QWidget* ancestor = view; ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(ancestor->parentWidget())) {
            stack->setCurrentWidget(ancestor);
        }
    }
    // Selecting the pages does not reveal a view that was hidden itself.
    view->show();
}

// The tool tip that hovering over the row shows.
QString toolTipOf(QListView* view, int row)
{
    // visualRect is in viewport coordinates, so the event goes to the viewport, with the global
    // position mapped from there too. sendEvent delivers it before returning, which lets the tip
    // be read straight away.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QHelpEvent hover(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view->viewport(), &hover);
    return QToolTip::text();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowHarness> m_harness;

    WindowHarness& h() { return *m_harness; }

private Q_SLOTS:
    // Runs before each test function and each data row, so no window is carried from one row to
    // the next. cleanup runs even after a failed check.
    void init() { m_harness = std::make_unique<WindowHarness>(); }
    void cleanup() { m_harness.reset(); }

    void firstStartOnAnEmptyStore()
    {
        h().open();
        MainWindow& window = h().window();
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorvane"));
        const int dpiX = window.logicalDpiX();
        const int dpiY = window.logicalDpiY();
        // Place and size are given in 1/1440 inch and scaled by the logical DPI. At 96 DPI, 1000
        // becomes 66.67 and rounds to 67, and the size 8040 by 7215 becomes 536 by 481.
        QCOMPARE(window.pos(), QPoint(qRound(1000.0 * dpiX / 1440), qRound(1000.0 * dpiY / 1440)));
        QCOMPARE(window.size(), QSize(qRound(8040.0 * dpiX / 1440), qRound(7215.0 * dpiY / 1440)));
        // Equal limits fix the window's size, which goes with the missing maximize button checked
        // next.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);

        auto* tabs = h().find<QTabWidget>(QStringLiteral("SSTab1"));
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Results"));
        QCOMPARE(h().find<QTabBar>(QStringLiteral("TabStrip2"))->currentIndex(), 0);
        QCOMPARE(h().find<QStackedWidget>(QStringLiteral("resultPanels"))->currentWidget()->objectName(),
                 QStringLiteral("boxNew"));
        for (const KeptList& kept : keptLists()) {
            const ListModel& list = h().form().*kept.list;
            auto* view = h().find<QListView>(kept.viewName);
            QVERIFY2(view != nullptr, qPrintable(kept.viewName));
            QCOMPARE(list.count(), 0);
            // Compares addresses: a view on show must use the form's own list object, not a copy.
            // A hidden view is let off, since it may be bound only once it is seen.
            QVERIFY(view->isHidden() || view->model() == &list);
        }
        QCOMPARE(h().find<QLabel>(QStringLiteral("timeoutLabel"))->text(), QStringLiteral("20"));
        QCOMPARE(h().find<QSlider>(QStringLiteral("timeOutAdjustSlider"))->value(), 20);
        QVERIFY(!h().find<QCheckBox>(QStringLiteral("IgnoreLinks"))->isChecked());
        QVERIFY(!h().find<QCheckBox>(QStringLiteral("checkNews"))->isChecked());
        // -1 means that no level is selected, not that the first one is.
        QCOMPARE(h().find<QComboBox>(QStringLiteral("spiderLevel"))->currentIndex(), -1);
        QCOMPARE(h().find<QLabel>(QStringLiteral("panelStatus"))->text(), QStringLiteral("Status"));
        QVERIFY(h().find<QStatusBar>(QStringLiteral("StatusBar"))->isVisible());
        QVERIFY(h().find<QPushButton>(QStringLiteral("Command3"))->isHidden());
        QVERIFY(h().find<QWidget>(QStringLiteral("searchAnim"))->isHidden());
        QVERIFY(h().find<QWidget>(QStringLiteral("Animation2"))->isHidden());
    }

    void everyTabCarriesItsCaptions_data()
    {
        QTest::addColumn<QString>("tab");
        // Captions are listed without ampersands because captionsOf strips them; colons and other
        // punctuation stay.
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("Sign In") << QStringLiteral("Sign In")
                                 << QStringList{
                                        QStringLiteral("Welcome to Quorvane, the Internet's First Corporate "
                                                       "Intelligence Agent"),
                                        QStringLiteral("Name:"), QStringLiteral("Company:")};
        QTest::newRow("Setup") << QStringLiteral("Setup")
                               << QStringList{QStringLiteral("Add Search Word, URL or Filename:"),
                                              QStringLiteral("Remove Keyword"),
                                              QStringLiteral("List of Search Word, URL, or Filename:"),
                                              QStringLiteral("Add Site: (include \"http://\")"),
                                              QStringLiteral("Additional Sites to Spider:"),
                                              QStringLiteral("Levels to Spider:")};
        QTest::newRow("Newsgroups") << QStringLiteral("Newsgroups")
                                    << QStringList{QStringLiteral("Search Newsgroups")};
        QTest::newRow("Preferences")
            << QStringLiteral("Preferences")
            << QStringList{
                   QStringLiteral("Timeout:"),
                   QStringLiteral("Filter:"),
                   QStringLiteral("Ignore Links"),
                   QStringLiteral("Click here to ignore sites that have links that contain your keywords."),
                   QStringLiteral("Add Site to Exclude:"),
                   QStringLiteral("Remove Site"),
                   QStringLiteral("List of Sites to Exclude:"),
                   QStringLiteral("Proxy"),
                   QStringLiteral("Server:"),
                   QStringLiteral("Port:"),
                   QStringLiteral("If you use a proxy server to access the Internet, please fill in the "
                                  "name and port of the server.  If you do not use a proxy server or do "
                                  "not know what one is, you should leave these fields empty.")};
        QTest::newRow("Search") << QStringLiteral("Search")
                                << QStringList{QStringLiteral("Results"), QStringLiteral("Start Search"),
                                               QStringLiteral("Stop")};
        QTest::newRow("Results") << QStringLiteral("Results")
                                 << QStringList{
                                        QStringLiteral("Select which results to view:"),
                                        QStringLiteral("Click site URL above to view offending text and "
                                                       "code below."),
                                        QStringLiteral("View Full Report")};
    }

    void everyTabCarriesItsCaptions()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, captions);
        h().open();
        auto* tabs = h().find<QTabWidget>(QStringLiteral("SSTab1"));
        QStringList order;
        for (int i = 0; i < tabs->count(); ++i) {
            order << tabs->tabText(i);
        }
        // Checked before the lookup below: once all six titles are known to be there, indexOf
        // cannot return -1 for a tab named in the data.
        QCOMPARE(order, (QStringList{QStringLiteral("Sign In"), QStringLiteral("Setup"),
                                     QStringLiteral("Newsgroups"), QStringLiteral("Preferences"),
                                     QStringLiteral("Search"), QStringLiteral("Results")}));
        const QStringList shown = captionsOf(*tabs->widget(order.indexOf(tab)));
        // Only a caption that is lacking fails; further captions on the tab are allowed. The tab
        // need not be in front, as hidden widgets are read as well.
        for (const QString& caption : captions) {
            QVERIFY2(shown.contains(caption), qPrintable(caption));
        }
    }

    // Each entry's tool tip draws the entry itself, on every list the
    // window has, whatever markup the entry looks like.
    void everyListShowsItsEntryAsItsToolTip_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("plain address") << QStringLiteral("http://plain.example/page.html");
        QTest::newRow("bold keyword") << QStringLiteral("<b>Bold</b>");
        // Taken as markup, the font tags would vanish from the drawn text and the image tag would
        // no longer read as typed.
        QTest::newRow("font and image")
            << QStringLiteral("http://x.example/<font color=red size=7>big</font><img "
                              "src=\"/usr/share/pixmaps/debian-logo.png\">");
        // HTML folds two spaces into one and turns &amp; into a lone ampersand, so both must
        // survive as typed.
        QTest::newRow("spaces kept") << QStringLiteral("two  spaces <i>and</i> &amp; an entity");
    }

    void everyListShowsItsEntryAsItsToolTip()
    {
        QFETCH(QString, entry);
        h().open();
        const QList<QListView*> views = h().window().findChildren<QListView*>();
        QCOMPARE(views.size(), 14); // every list of the window has its view
        for (QListView* view : views) {
            // Has to come before model() is read, as a view that has not been seen may have none
            // yet.
            bringToFront(view);
            auto* list = qobject_cast<ListModel*>(view->model());
            QVERIFY2(list != nullptr, qPrintable(view->objectName()));
            // Puts the tested entry in row 1, so a tip that showed the first row wherever the
            // mouse is would fail.
            list->append(QStringLiteral("first"));
            list->append(entry);
            QCOMPARE(drawnText(toolTipOf(view, 1)), entry);
            QToolTip::hideText();
        }
    }

    // A start-up step that fails: tried again, and what must be said is
    // said with the splash out of the way.
    void aStartupMessageIsNeverUnderTheSplash_data()
    {
        QTest::addColumn<int>("failures"); // before the step succeeds; -1: out of memory
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("fails once, then starts") << 1 << true << QStringList{};
        QTest::newRow("fails every time")
            << 3 << false << QStringList{QStringLiteral("Quorvane: Quorvane could not start: broken")};
        QTest::newRow("out of memory")
            << -1 << false
            << QStringList{QStringLiteral("Out of Memory: Out of memory! Closing application!")};
    }

    void aStartupMessageIsNeverUnderTheSplash()
    {
        QFETCH(int, failures);
        QFETCH(bool, started);
        QFETCH(QStringList, said);
        auto splash = std::make_unique<SplashWindow>();
        splash->showNow();
        int attempts = 0;
        // The step counts its own calls, so the test can see how often it was tried as well as how
        // it ended.
        const bool went = runStartupStep(
            [&] {
                ++attempts;
                // Running out of memory is not worth a retry: the expected count for this case is
                // a single attempt.
                if (failures < 0) {
                    throw std::bad_alloc();
                }
                if (attempts <= failures) {
                    throw std::runtime_error("broken");
                }
            },
            splash);
        QCOMPARE(went, started);
        // At most three attempts are expected. With failures at 1 the second call succeeds, min(2,
        // 3) = 2; with 3 all calls throw and min(4, 3) = 3 ends it.
        QCOMPARE(attempts, failures < 0 ? 1 : qMin(failures + 1, 3));
        QCOMPARE(Dialogs::shownMessages(), said);
        // The splash stays up when the step succeeds, even after a retry, and must be gone from
        // view once a message has been shown.
        QCOMPARE(splash->isVisible(), said.isEmpty());
    }

    void theTabsFitTheWindowWithoutClippedCaptions()
    {
        h().open();
        auto* tabs = h().find<QTabWidget>(QStringLiteral("SSTab1"));
        for (int i = 0; i < tabs->count(); ++i) {
            // Each page is brought forward and its events handled first, because widths are only
            // meaningful once the layout of a visible page has run.
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QLabel* label : tabs->widget(i)->findChildren<QLabel*>()) {
                // A wrapped label may be narrower than its hint without losing text, and hidden or
                // empty labels have nothing to clip.
                if (label->isHidden() || label->text().isEmpty() || label->wordWrap()) {
                    continue;
                }
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            }
            for (const QAbstractButton* button : tabs->widget(i)->findChildren<QAbstractButton*>()) {
                if (!button->isHidden()) {
                    QVERIFY2(button->width() >= button->minimumSizeHint().width(),
                             qPrintable(button->objectName()));
                }
            }
        }
        const QTabBar* bar = tabs->tabBar();
        // The last tab reaches furthest to the right, so checking it alone covers the whole row.
        QVERIFY(bar->tabRect(bar->count() - 1).right() < tabs->width());
    }

    // A help text longer than its box scrolls; no line may show cut in half
    // at the bottom edge.
    void helpTextsEndAtAWholeLine()
    {
        h().open();
        auto* tabs = h().find<QTabWidget>(QStringLiteral("SSTab1"));
        int helpBoxes = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (QPlainTextEdit* help : tabs->widget(i)->findChildren<QPlainTextEdit*>()) {
                // Text boxes without the "help" prefix do not count. isVisible also depends on the
                // ancestors, so a help box on a panel that is not selected is passed over.
                if (!help->objectName().startsWith(QStringLiteral("help")) || !help->isVisible()) {
                    continue;
                }
                ++helpBoxes;
                // The viewport's height, not the widget's, since the frame around it shows no
                // text.
                const int bottom = help->viewport()->height();
                for (QTextBlock block = help->document()->firstBlock(); block.isValid();
                     block = block.next()) {
                    const QTextLayout* layout = block.layout();
                    // A block is one paragraph and may wrap into several lines, each of which is
                    // checked on its own.
                    for (int l = 0; l < layout->lineCount(); ++l) {
                        QTextCursor start(block);
                        // textStart counts from the start of the block but setPosition from the
                        // start of the document, so the block's position is added. cursorRect then
                        // gives the line in viewport coordinates.
                        start.setPosition(block.position() + layout->lineAt(l).textStart());
                        const QRect line = help->cursorRect(start);
                        // A line must lie wholly above the edge or wholly below it. With a height
                        // of 100, a line from 84 to 99 passes, as does one starting at 100; one
                        // from 90 to 105 is cut and fails.
                        QVERIFY2(line.bottom() < bottom || line.top() >= bottom,
                                 qPrintable(QStringLiteral("%1: a line from %2 to %3, the box ends at %4")
                                                .arg(help->objectName())
                                                .arg(line.top())
                                                .arg(line.bottom())
                                                .arg(bottom)));
                    }
                }
            }
        }
        // Without this count the test would pass on finding no help box at all. Adding or removing
        // a help box means changing the number.
        QCOMPARE(helpBoxes, 7);
    }

    void everyInputIsNamedByItsCaption_data()
    {
        QTest::addColumn<QString>("input");
        // The accessible name is the caption without ampersand and closing colon: "Name:" gives
        // "Name". Colons within a caption, as in "Add Site: (include ...)", stay.
        QTest::addColumn<QString>("name");
        QTest::newRow("Text_name") << QStringLiteral("Text_name") << QStringLiteral("Name");
        QTest::newRow("Text1") << QStringLiteral("Text1") << QStringLiteral("Company");
        QTest::newRow("Text_trademark")
            << QStringLiteral("Text_trademark") << QStringLiteral("Add Search Word, URL or Filename");
        QTest::newRow("trademarks") << QStringLiteral("trademarks")
                                    << QStringLiteral("List of Search Word, URL, or Filename");
        QTest::newRow("site_to_add") << QStringLiteral("site_to_add")
                                     << QStringLiteral("Add Site: (include \"http://\")");
        QTest::newRow("spiderSites") << QStringLiteral("spiderSites")
                                     << QStringLiteral("Additional Sites to Spider");
        QTest::newRow("spiderLevel") << QStringLiteral("spiderLevel") << QStringLiteral("Levels to Spider");
        QTest::newRow("newexclude") << QStringLiteral("newexclude") << QStringLiteral("Add Site to Exclude");
        QTest::newRow("excluded") << QStringLiteral("excluded") << QStringLiteral("List of Sites to Exclude");
        QTest::newRow("ProxyServer") << QStringLiteral("ProxyServer") << QStringLiteral("Server");
        QTest::newRow("ProxyPort") << QStringLiteral("ProxyPort") << QStringLiteral("Port");
        QTest::newRow("timeOutAdjustSlider")
            << QStringLiteral("timeOutAdjustSlider") << QStringLiteral("Timeout");
        QTest::newRow("results") << QStringLiteral("results") << QStringLiteral("Results");
    }

    void everyInputIsNamedByItsCaption()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        h().open();
        auto* widget = h().find<QWidget>(input);
        QVERIFY2(widget != nullptr, qPrintable(input));
        QCOMPARE(widget->accessibleName(), name);
        // The link runs from label to input, so the labels have to be searched for the one that
        // points at this widget.
        bool hasBuddy = false;
        for (const QLabel* label : h().window().findChildren<QLabel*>()) {
            if (label->buddy() == widget) {
                // A buddy without an ampersand does not count, since the mnemonic is what lets Alt
                // and a letter move the focus to the input. Should several labels share the input,
                // the last one found decides.
                hasBuddy = label->text().contains(QLatin1Char('&'));
            }
        }
        // The slider is the one input here that may do without such a label.
        QVERIFY(hasBuddy || input == QStringLiteral("timeOutAdjustSlider"));
    }

    void theMenusHoldTheirEntries()
    {
        h().open();
        QStringList titles;
        QList<QMenu*> menus;
        for (QAction* action : h().window().menuBar()->actions()) {
            // Titles and menus are collected in the same pass, so a position means the same menu
            // in both lists.
            titles << action->text();
            menus << action->menu();
        }
        // Comes before the lookups below: a wrong number of menus ends the test here, which keeps
        // at(0) to at(3) in range.
        QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&View"),
                                      QStringLiteral("&Tools"), QStringLiteral("&Help")}));
        QCOMPARE(
            menuEntries(*menus.at(0)),
            (QStringList{QStringLiteral("&New Session|"), QStringLiteral("&Save Results Page|Ctrl+S"),
                         QStringLiteral("&Export Results...|"), QStringLiteral("-"),
                         QStringLiteral("&Clear Database|"), QStringLiteral("-"), QStringLiteral("E&xit|")}));
        QCOMPARE(menuEntries(*menus.at(1)), (QStringList{QStringLiteral("Status &Bar|"), QStringLiteral("-"),
                                                         QStringLiteral("&Refresh|")}));
        QCOMPARE(menuEntries(*menus.at(2)),
                 (QStringList{QStringLiteral("&Web Access...|"), QStringLiteral("&Search Sources...|"),
                              QStringLiteral("S&chedule...|"), QStringLiteral("&Notifications...|"),
                              QStringLiteral("&Evidence...|"), QStringLiteral("-"),
                              QStringLiteral("&Page Evidence...|")}));
        QCOMPARE(menuEntries(*menus.at(3)),
                 (QStringList{QStringLiteral("&Help..|"), QStringLiteral("&About Quorvane..|")}));
    }

    void statusBarTwiceHidesAndShowsIt()
    {
        h().open();
        auto* entry = h().window().findChild<QAction*>(QStringLiteral("mnuStatusBar"));
        auto* bar = h().find<QStatusBar>(QStringLiteral("StatusBar"));
        QVERIFY(entry->isChecked());
        // Triggering a checkable action flips its check mark, so mark and bar are compared after
        // each of the two steps to see that they do not drift apart.
        entry->trigger();
        QVERIFY(!bar->isVisible());
        QVERIFY(!entry->isChecked());
        entry->trigger();
        QVERIFY(bar->isVisible());
        QVERIFY(entry->isChecked());
    }

    void theStatusBarKeepsTheDateAndTime()
    {
        h().open();
        const QString date = h().find<QLabel>(QStringLiteral("panelDate"))->text();
        QCOMPARE(date, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        // Only checked for being filled, as the time may move on between being shown and being
        // read.
        QVERIFY(!h().find<QLabel>(QStringLiteral("panelTime"))->text().isEmpty());
    }

    void aboutShowsTheVersionAndClosesOnEnterAndEscape_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void aboutShowsTheVersionAndClosesOnEnterAndEscape()
    {
        QFETCH(int, key);
        h().open();
        bool checked = false;
        // Set up before the action is triggered, because the trigger does not return while the
        // modal dialog is open; the timer fires inside the dialog's event loop.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A check that fails in here leaves only the lambda. The flag checked tells the test
            // body whether the end was reached.
            QVERIFY(about != nullptr);
            QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
            QCOMPARE(about->windowTitle(), QStringLiteral("About Quorvane"));
            QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                     QStringLiteral("Version 1.2.12"));
            QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                     QStringLiteral("Quorvane"));
            QVERIFY(about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isDefault());
            QCOMPARE(about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
                     QStringLiteral("&System Info..."));
            // The key is what closes the dialog and lets the trigger below return, so it has to
            // come after the other checks.
            QTest::keyClick(about, Qt::Key(key));
            checked = true;
        });
        h().window().findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
        QVERIFY(checked);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void systemInfoStartsTheFirstProgramFoundOrSaysItIsUnavailable()
    {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        // PATH now names only an empty folder, so none of the programs can be found, whatever the
        // machine has installed.
        qputenv("PATH", bin.path().toLocal8Bit());
        h().open();
        AboutDialog about(&h().window());
        about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();
        QCOMPARE(Dialogs::shownMessages(),
                 QStringList{QStringLiteral("Quorvane: System Information Is Unavailable At This Time")});

        // A desktop's program on PATH is started, and nothing is said.
        const QString marker = bin.filePath(QStringLiteral("started"));
        // The third program of the list rather than the first, so the search has to pass over two
        // that are absent.
        QFile program(bin.filePath(systemInfoPrograms().at(2).executable));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // A small script that writes its arguments to the marker file, whose existence proves that
        // it ran. It names /bin/sh in full and uses the shell's built-in echo, so the narrowed
        // PATH does not stop it.
        program.write("#!/bin/sh\necho \"$@\" > '" + marker.toLocal8Bit() + "'\n");
        // Closed before it is run: the script must be on disk, and Linux refuses to execute a file
        // that is still open for writing.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Dialogs::clearLog();
        about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();
        qputenv("PATH", path);
        // The script runs in a process of its own and may finish after the click has returned, so
        // the marker is waited for.
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(Dialogs::shownMessages().isEmpty());
    }

    void helpOpensTheShippedHelpPage()
    {
        h().open();
        h().window().findChild<QAction*>(QStringLiteral("mnuHelpContents"))->trigger();
        QCOMPARE(h().opened().urls.size(), 1);
        const QString page = h().opened().urls.constFirst().toLocalFile();
        QVERIFY(page.endsWith(QStringLiteral("/help/index.html")));
        // Opening the page as well proves that the address leads to a real file, not just to a
        // path with the right ending.
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Quorvane"));
    }

    void aRestartRestoresEveryListAndThePlace()
    {
        // The first of two passes: values put in the store before the window opens must show up in
        // its widgets. The second changes them in the open window and restarts.
        h().storeSettings([](MainForm& form, EngineHosts&) {
            form.trademarks.append(QStringLiteral("acme"));
            form.timeOutAdjustSlider.setValue(45);
            form.ProxyServer.setText(QStringLiteral("proxy.example"));
        });
        h().open();
        QCOMPARE(h().find<QSlider>(QStringLiteral("timeOutAdjustSlider"))->value(), 45);
        QCOMPARE(h().find<QLabel>(QStringLiteral("timeoutLabel"))->text(), QStringLiteral("45"));
        QCOMPARE(h().find<QLineEdit>(QStringLiteral("ProxyServer"))->text(), QStringLiteral("proxy.example"));
        MainForm& form = h().form();
        int k = 0;
        for (const KeptList& kept : keptLists()) {
            ListModel& list = form.*kept.list;
            // Adds one, two or three entries in turn, so an address list and its text list differ
            // in length. Each entry also carries its section's name, so a list restored from the
            // wrong section cannot compare equal.
            for (int i = 0; i <= k % 3; ++i) {
                list.append(QStringLiteral("%1 <b>%2</b>").arg(kept.section).arg(i));
            }
            ++k;
        }
        h().find<QLineEdit>(QStringLiteral("Text_name"))->setText(QStringLiteral("Pat"));
        h().find<QCheckBox>(QStringLiteral("IgnoreLinks"))->setChecked(true);
        h().find<QComboBox>(QStringLiteral("spiderLevel"))->setCurrentIndex(1);
        // This entry and the level chosen above are set in order to be lost: after the restart the
        // level is back at -1 and the list is empty.
        form.spiderSites.append(QStringLiteral("http://kept.example/"));
        h().window().move(h().window().pos() + QPoint(30, 15));
        // Read back rather than computed, so the comparison is with where the window really ended
        // up.
        const QPoint place = h().window().pos();
        // The entries are copied out before the restart, and the form is fetched again through h()
        // after it rather than through the local reference.
        QMap<QString, QStringList> before;
        for (const KeptList& kept : keptLists()) {
            before.insert(kept.section, (form.*kept.list).entries());
        }

        h().restart();

        QCOMPARE(h().window().pos(), place);
        for (const KeptList& kept : keptLists()) {
            const ListModel& list = h().form().*kept.list;
            QCOMPARE(list.entries(), before.value(kept.section));
            auto* view = h().find<QListView>(kept.viewName);
            // The form's list is compared for each section, but rows on screen only where the view
            // is shown, as a hidden one may not be bound yet.
            if (!view->isHidden()) {
                QCOMPARE(rowsOf(view), before.value(kept.section));
            }
        }
        QCOMPARE(h().find<QLineEdit>(QStringLiteral("Text_name"))->text(), QStringLiteral("Pat"));
        QVERIFY(h().find<QCheckBox>(QStringLiteral("IgnoreLinks"))->isChecked());
        QCOMPARE(h().find<QComboBox>(QStringLiteral("spiderLevel"))->currentIndex(), -1);
        QCOMPARE(h().find<QListView>(QStringLiteral("spiderSites"))->model()->rowCount(), 0);
    }

    void exitAndTheCloseBoxSaveAlike()
    {
        auto savedBy = [&](const std::function<void()>& closeIt) {
            // Both runs start without a settings file, so the second cannot take over values the
            // first one saved.
            QFile::remove(SettingsStore::defaultFilePath());
            h().open();
            h().form().trademarks.append(QStringLiteral("acme"));
            h().form().Text1.setText(QStringLiteral("Acme Ltd."));
            closeIt();
            QFile file(SettingsStore::defaultFilePath());
            // The lambda returns a value, so the QVERIFY macro, which contains a bare return,
            // cannot be used in it. A file that cannot be opened gives an empty array, which the
            // checks below reject.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray viaExit = savedBy([&] {
            h().window().findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
            QVERIFY(!h().window().isVisible());
        });
        // Exit has already saved and the file has been read. The harness is closed too, before the
        // second run deletes the file and opens the window again.
        QVERIFY(h().close());
        const QByteArray viaCloseBox = savedBy([&] { QVERIFY(h().close()); });
        // Rules out that the final comparison holds merely because both arrays are empty.
        QVERIFY(viaExit.contains("[trademarks]"));
        QVERIFY(viaExit.contains("company=Acme Ltd."));
        QCOMPARE(viaCloseBox, viaExit);
    }

    void aDatabaseThatCannotBeUsedIsSaidAtStart()
    {
        h().open();
        // The counterpart to the second half: with no damaged file in place, nothing may be said.
        h().window().showStartWarnings();
        QVERIFY(Dialogs::shownMessages().isEmpty());
        QVERIFY(h().close());

        // A relative name, so the file lands in the current directory. It is written and closed
        // before the window opens, since the damage has to be there at start.
        QFile garbage(QStringLiteral("QVN.mdb"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        h().open();
        h().window().showStartWarnings();
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        QVERIFY(
            Dialogs::shownMessages().constFirst().contains(QStringLiteral("QVN.mdb could not be opened")));
    }

    void aMinimizedWindowKeepsTheStoredPlace()
    {
        h().open();
        h().window().move(200, 150);
        QVERIFY(h().close());
        SettingsStore store;
        const QString left =
            store.ReadSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QString());
        // Two empty readings would compare equal at the end, so a place must really have been
        // stored first.
        QVERIFY(!left.isEmpty());

        h().open();
        // Moved away before minimizing, so that the value left from the first closing differs from
        // the window's latest place. Saving either that place or the minimized one would change
        // MainLeft.
        h().window().move(10, 10);
        h().window().showMinimized();
        // Minimizing may take effect only after events have been handled; closing earlier would
        // test an ordinary window.
        QTRY_VERIFY(h().window().isMinimized());
        QVERIFY(h().close());
        SettingsStore again;
        // Compared as the stored text, so the unit the place is saved in does not matter.
        QCOMPARE(again.ReadSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QString()), left);
    }
};

// Supplies main with a QApplication. The include after it brings in the meta-object code, which a
// Q_OBJECT class declared in a .cpp file needs.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
