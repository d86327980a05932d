#include "core/MainForm.h"
#include "shell/Bindings.h"
#include "shell/Guarded.h"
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

struct Group
{
    QString tab;
    QString panel;
    ListModel MainForm::*list;
    ListModel MainForm::*twins;
    TextValue MainForm::*box;
    QString boxName;
};

const Group Groups[] = {
    {QStringLiteral("New This Time"), QStringLiteral("boxNew"), &MainForm::listNew, &MainForm::listNewText,
     &MainForm::textNew, QStringLiteral("textNew")},
    {QStringLiteral("Still There"), QStringLiteral("boxCurrent"), &MainForm::listCurrent,
     &MainForm::listCurrentText, &MainForm::textCurrent, QStringLiteral("textCurrent")},
    {QStringLiteral("Gone"), QStringLiteral("boxRemoved"), &MainForm::listRemoved, &MainForm::listRemovedText,
     &MainForm::textRemoved, QStringLiteral("textRemoved")},
    {QStringLiteral("Returned"), QStringLiteral("boxReturned"), &MainForm::listReturned,
     &MainForm::listReturnedText, &MainForm::textReturned, QStringLiteral("textReturned")},
};

QPlainTextEdit* excerptBox(const Group& group, TextValue& value)
{
    auto* box = new QPlainTextEdit;
    box->setObjectName(group.boxName);
    // Wrapped, anywhere in a word if need be, so that the keyword in the
    // middle of an excerpt is in view without scrolling sideways.
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setAccessibleName(group.tab + QStringLiteral(" text"));
    bindExcerptBox(*box, value);
    return box;
}

QWidget* panel(MainForm& form, const Group& group)
{
    auto* box = new QWidget;
    box->setObjectName(group.panel);
    QListView* list = kit::listBox(form.*group.list);
    list->setAccessibleName(group.tab);
    auto* line = kit::caption(QStringLiteral("Click site URL above to view offending text and code below."));
    line->setAlignment(Qt::AlignCenter);
    QPlainTextEdit* excerpt = excerptBox(group, form.*group.box);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 3);
    layout->addWidget(line);
    layout->addWidget(excerpt, 2);

    // The box shows the twin even when the user typed over it since.
    auto show = [&form, group, excerpt] {
        guarded([&] {
            TextValue& value = form.*group.box;
            ShowTwinEntry(form.*group.list, form.*group.twins, value);
            if (excerpt->toPlainText() != value.text()) {
                excerpt->setPlainText(value.text());
            }
        });
    };
    QObject::connect(list, &QListView::clicked, box, show);
    QObject::connect(&(form.*group.list), &ListModel::selectionChanged, box, [show](int row) {
        if (row >= 0) {
            show();
        }
    });
    return box;
}

} // namespace

ResultsTab::ResultsTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabResults"));
    auto* frame = new QGroupBox(QStringLiteral("Select which results to view:"));
    frame->setObjectName(QStringLiteral("frameResults"));
    TabStrip2 = new QTabBar;
    TabStrip2->setObjectName(QStringLiteral("TabStrip2"));
    TabStrip2->setExpanding(false);
    panels = new QStackedWidget;
    panels->setObjectName(QStringLiteral("resultPanels"));
    for (const Group& group : Groups) {
        TabStrip2->addTab(group.tab);
        panels->addWidget(panel(form, group));
    }
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(TabStrip2);
    frameLayout->addWidget(panels, 1);

    Command2 = kit::button(QStringLiteral("Command2"), QStringLiteral("View Full Report"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(Command2, 0, Qt::AlignHCenter);

    connect(TabStrip2, &QTabBar::currentChanged, this, [this] { guarded([&] { showSelectedPanel(); }); });
}

void ResultsTab::showSelectedPanel()
{
    const int selected = TabStrip2->currentIndex();
    panels->setCurrentIndex(selected >= 0 && selected < panels->count() ? selected : panels->count() - 1);
}

} // namespace qv
