/*
 * Builds the tab that shows the results by group: a tab bar above a stack of panels, one pair for
 * each entry of resultGroups(). A panel holds a list of pages and a text box. Picking a page runs
 * showTwinEntry() on the group's form members, then brings the box level with the group's excerpt
 * value. Tab bar and stack are joined by index alone, so one loop fills both in the same order.
 */
#include "core/MainForm.h"
#include "core/ResultGroups.h"
#include "shell/Bindings.h"
#include "shell/Guarded.h"
#include "shell/ObjectNames.h"
#include "shell/Tabs.h"
#include "shell/WidgetKit.h"
#include "verify/ResultEntries.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace qv {

namespace {

QPlainTextEdit* excerptBox(const ResultGroupInfo& group, TextValue& value)
{
    auto* box = new QPlainTextEdit;
    box->setObjectName(group.excerptName);
    // Wrapped, anywhere in a word if need be, so that the keyword in the
    // middle of an excerpt is in view without scrolling sideways.
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setAccessibleName(group.title + QStringLiteral(" text"));
    bindExcerptBox(*box, value);
    return box;
}

// The form's lists and texts are reached through the member pointers in `group`, so one function
// serves every group. The widget returned has no parent until the caller adds it to the stack.
QWidget* panel(MainForm& form, const ResultGroupInfo& group)
{
    auto* box = new QWidget;
    box->setObjectName(group.panelName);
    QListView* list = kit::listBox(form.*group.pages);
    list->setAccessibleName(group.title);
    auto* line = kit::caption(QStringLiteral("Click site URL above to view offending text and code below."));
    line->setAlignment(Qt::AlignCenter);
    QPlainTextEdit* excerpt = excerptBox(group, form.*group.excerpt);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 3);
    layout->addWidget(line);
    layout->addWidget(excerpt, 2);

    // The box shows the twin even when the user typed over it since. The
    // group is an entry of the static table, so the lambda may keep it.
    auto show = [&form, &group, excerpt] {
        guarded([&] {
            TextValue& value = form.*group.excerpt;
            showTwinEntry(form.*group.pages, form.*group.texts, value);
            // Setting the same text again would still reset the cursor and the undo history, so a
            // box that already matches is left alone.
            if (excerpt->toPlainText() != value.text()) {
                excerpt->setPlainText(value.text());
            }
        });
    };
    QObject::connect(list, &QListView::clicked, box, show);
    // Covers selections made without a click, while clicked covers a click on the row already
    // selected. With `box` as context the connection ends with the panel, before `excerpt` could
    // dangle. A negative row means no selection, and the text then stays as it is.
    QObject::connect(&(form.*group.pages), &ListModel::selectionChanged, box, [show](int row) {
        if (row >= 0) {
            show();
        }
    });
    return box;
}

} // namespace

ResultsTab::ResultsTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectNames::tabResults);
    auto* frame = new QGroupBox(QStringLiteral("Select which results to view:"));
    frame->setObjectName(objectNames::frameResults);
    TabStrip2 = new QTabBar;
    TabStrip2->setObjectName(objectNames::TabStrip2);
    TabStrip2->setExpanding(false);
    panels = new QStackedWidget;
    panels->setObjectName(objectNames::resultPanels);
    for (const ResultGroupInfo& group : resultGroups()) {
        TabStrip2->addTab(group.title);
        panels->addWidget(panel(form, group));
    }
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(TabStrip2);
    frameLayout->addWidget(panels, 1);

    Command2 = kit::button(objectNames::Command2, QStringLiteral("View Full Report"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(Command2, 0, Qt::AlignHCenter);

    // Connected after the loop because QTabBar emits currentChanged when its first tab is added,
    // at which time the stack would still be empty.
    connect(TabStrip2, &QTabBar::currentChanged, this, [this] { guarded([&] { showSelectedPanel(); }); });
}

void ResultsTab::showSelectedPanel()
{
    const int selected = TabStrip2->currentIndex();
    // An index outside the stack falls back to the last panel: with four panels, 2 shows the
    // third, while -1 or 4 shows the fourth.
    panels->setCurrentIndex(selected >= 0 && selected < panels->count() ? selected : panels->count() - 1);
}

} // namespace qv
