/*
 * Drives the setup tabs of the real main window with simulated clicks and key presses, then
 * compares what the widgets show with the form elements behind them. init() opens a window before
 * each test function or data row and cleanup() destroys it, so list entries and slider positions
 * do not carry over. The tests find widgets by object name, bring the tab that holds them to the
 * front and only then send input. Within one test the steps build on each other, so their order
 * matters.
 */
#include "WindowHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

using namespace qv;
using namespace qv::test;

namespace {} // namespace

class SetupListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowHarness> m_harness;
    // Usable only between init() and cleanup(); outside them m_harness is null.
    WindowHarness& h() { return *m_harness; }

    void showTabOf(QWidget* widget)
    {
        // A widget on a page that is not current is hidden and cannot take keyboard focus. The
        // page is found by ancestry, not by a fixed index, so reordering the tabs does not break
        // the callers. If no page holds the widget, the current tab stays.
        auto* tabs = h().find<QTabWidget>(QStringLiteral("SSTab1"));
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(widget)) {
                tabs->setCurrentIndex(i);
            }
        }
        // Lets the events caused by the page change run before a caller sends input to the widget.
        QApplication::processEvents();
    }

    void type(QLineEdit* box, const QString& text)
    {
        // Clearing first makes the text replace what was there. keyClicks() sends a press and
        // release for each character, so the text passes through the box's own key handling, which
        // setText() would bypass.
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each data row as well, so the three rows of
        // addRemoveAndEnter() each start with empty lists.
        m_harness = std::make_unique<WindowHarness>();
        h().open();
    }
    void cleanup() { m_harness.reset(); }

    void addRemoveAndEnter_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("addName");
        QTest::addColumn<QString>("removeName");
        QTest::addColumn<QString>("listName");
        // False only for the additional sites, where Return must leave the text in the box and the
        // list as it was.
        QTest::addColumn<bool>("enterAdds");
        QTest::newRow("keywords") << QStringLiteral("Text_trademark") << QStringLiteral("listadd")
                                  << QStringLiteral("listremove") << QStringLiteral("trademarks") << true;
        QTest::newRow("additional sites")
            << QStringLiteral("site_to_add") << QStringLiteral("Command4") << QStringLiteral("Command5")
            << QStringLiteral("spiderSites") << false;
        QTest::newRow("excluded sites")
            << QStringLiteral("newexclude") << QStringLiteral("exclude_add")
            << QStringLiteral("exclude_remove") << QStringLiteral("excluded") << true;
    }

    void addRemoveAndEnter()
    {
        // The list carries over from step to step. With enterAdds it grows to 4 rows, then shrinks
        // to 3 and 2; without it, it grows to 3, then shrinks to 2 and 1.
        QFETCH(QString, boxName);
        QFETCH(QString, addName);
        QFETCH(QString, removeName);
        QFETCH(QString, listName);
        QFETCH(bool, enterAdds);
        auto* box = h().find<QLineEdit>(boxName);
        auto* add = h().find<QPushButton>(addName);
        auto* remove = h().find<QPushButton>(removeName);
        auto* list = h().find<QListView>(listName);
        // Stops the test on a wrong object name before any of the pointers is used.
        QVERIFY(box && add && remove && list);
        showTabOf(box);

        // An empty box adds nothing.
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(rowsOf(list), QStringList());

        // Text goes in unchanged, blanks and duplicates included; the box empties.
        const QStringList typed{QStringLiteral("Acme <b>Widgets</b>"), QStringLiteral("   "),
                                QStringLiteral("Acme <b>Widgets</b>")};
        for (const QString& text : typed) {
            type(box, text);
            QTest::mouseClick(add, Qt::LeftButton);
            // Must be checked inside the loop, because type() clears the box itself and would hide
            // an add that left its text behind.
            QCOMPARE(box->text(), QString());
        }
        QCOMPARE(rowsOf(list), typed);

        // Enter adds in the keyword and exclusion boxes only.
        type(box, QStringLiteral("entered"));
        QTest::keyClick(box, Qt::Key_Return);
        // Three entries were typed above, so a Return that adds makes four; otherwise the count
        // stays at three and the text stays in the box.
        QCOMPARE(rowsOf(list).size(), enterAdds ? 4 : 3);
        QCOMPARE(box->text(), enterAdds ? QString() : QStringLiteral("entered"));
        QCOMPARE(rowsOf(list).contains(QStringLiteral("entered")), enterAdds);

        // Remove with nothing selected changes nothing.
        list->clearSelection();
        // Taken after the Return step, so it holds three or four entries depending on the row, and
        // the expectations below follow from it.
        const QStringList before = rowsOf(list);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(rowsOf(list), before);

        // The selected entry goes, the rest move up, nothing is selected after.
        h().clickRow(listName, 1);
        QTest::mouseClick(remove, Qt::LeftButton);
        // Index 1 is the entry of blanks. Removing by position matters, since the entries at 0 and
        // 2 are equal and could not be told apart by text.
        QStringList expected = before;
        expected.removeAt(1);
        QCOMPARE(rowsOf(list), expected);
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());

        // The last row has no successor that could move up and inherit the selection. The row
        // count is read again because the previous removal shortened the list.
        h().clickRow(listName, list->model()->rowCount() - 1);
        QTest::mouseClick(remove, Qt::LeftButton);
        expected.removeLast();
        QCOMPARE(rowsOf(list), expected);
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());
        // A second press straight after a removal must find nothing selected and so remove
        // nothing.
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(rowsOf(list), expected);
    }

    void theSliderStopsAtItsEndsAndSetsTheReadOut()
    {
        auto* slider = h().find<QSlider>(QStringLiteral("timeOutAdjustSlider"));
        auto* readOut = h().find<QLabel>(QStringLiteral("timeoutLabel"));
        showTabOf(slider);
        slider->setFocus();
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 120);
        QCOMPARE(slider->tickInterval(), 10);

        // The expected values chain from a start of 20: Right adds 1 (21), Page Up adds 5 (26),
        // Left takes 1 (25) and Page Down takes 5 (20). Changing one step shifts all that follow.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(readOut->text(), QStringLiteral("21"));
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(readOut->text(), QStringLiteral("26"));
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(readOut->text(), QStringLiteral("25"));
        QTest::keyClick(slider, Qt::Key_PageDown);
        QCOMPARE(readOut->text(), QStringLiteral("20"));
        QCOMPARE(h().form().timeOutAdjustSlider.value(), 20);

        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(readOut->text(), QStringLiteral("1"));
        // From 1 these keys would lead to 0 and below; the slider must stay at its minimum and the
        // read-out with it.
        QTest::keyClick(slider, Qt::Key_Left);
        QTest::keyClick(slider, Qt::Key_PageDown);
        QCOMPARE(slider->value(), 1);
        QCOMPARE(readOut->text(), QStringLiteral("1"));

        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(readOut->text(), QStringLiteral("120"));
        // A page step from 120 would give 125, so the value must be held at the maximum.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(slider->value(), 120);
        QCOMPARE(h().form().timeOutAdjustSlider.value(), 120);
    }

    void theLevelChoiceOffersOneToThreeOnly()
    {
        auto* levels = h().find<QComboBox>(QStringLiteral("spiderLevel"));
        QVERIFY(!levels->isEditable());
        QCOMPARE(levels->count(), 3);
        QCOMPARE(levels->itemText(0), QStringLiteral("1"));
        QCOMPARE(levels->itemText(2), QStringLiteral("3"));
        // Read before an item is chosen: on a fresh store the element's text is empty even though
        // the combo box already has its three items.
        QCOMPARE(h().form().spiderLevel.text(), QString());
        levels->setCurrentIndex(2);
        QCOMPARE(h().form().spiderLevel.text(), QStringLiteral("3"));
    }

    void theInputsAreTheElementsTheSearchReads()
    {
        auto* server = h().find<QLineEdit>(QStringLiteral("ProxyServer"));
        showTabOf(server);
        type(server, QStringLiteral("proxy.example"));
        QCOMPARE(h().form().ProxyServer.text(), QStringLiteral("proxy.example"));
        // The opposite direction to the line above: the element is set and the widget must show
        // it.
        h().form().ProxyPort.setText(QStringLiteral("8080"));
        QCOMPARE(h().find<QLineEdit>(QStringLiteral("ProxyPort"))->text(), QStringLiteral("8080"));
        auto* ignore = h().find<QCheckBox>(QStringLiteral("IgnoreLinks"));
        // Clicks 6 pixels from the left edge, on the box or its text. The default target is the
        // widget's centre, which a stretched check box may not accept as a hit.
        QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(6, ignore->height() / 2));
        QCOMPARE(h().form().IgnoreLinks.value(), 1);
    }

    // Both directions of a check box's binding: the restore and a search
    // set the element, the user ticks the box.
    void aCheckBoxAndItsElementFollowEachOther_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("IgnoreLinks") << QStringLiteral("IgnoreLinks");
        QTest::newRow("checkNews") << QStringLiteral("checkNews");
    }

    void aCheckBoxAndItsElementFollowEachOther()
    {
        QFETCH(QString, name);
        // A reference, so the setValue() calls below act on the form's own element. Any name other
        // than IgnoreLinks selects checkNews, so a new data row needs its own branch here.
        CheckValue& value =
            name == QStringLiteral("IgnoreLinks") ? h().form().IgnoreLinks : h().form().checkNews;
        auto* box = h().find<QCheckBox>(name);
        showTabOf(box);
        QVERIFY(!box->isChecked());
        value.setValue(1);
        QVERIFY(box->isChecked());
        value.setValue(0);
        QVERIFY(!box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCOMPARE(value.value(), 1);
    }
};

QTEST_MAIN(SetupListsTest)
#include "SetupListsTest.moc"
