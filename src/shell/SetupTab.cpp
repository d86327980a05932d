/*
 * Lays out two halves, one for keywords and one for extra sites to spider, and wires their buttons
 * to the lists the form holds. Both halves come from the same grid builder, which leaves its lower
 * left cells free for the caller to fill. The entry boxes, lists and level choice are bound to
 * values of the form, so the click handlers work on the form's data and not on the widgets. Each
 * handler runs inside guarded.
 */
#include "core/ListCommands.h"
#include "core/MainForm.h"
#include "shell/Bindings.h"
#include "shell/Guarded.h"
#include "shell/HelpTexts.h"
#include "shell/ObjectNames.h"
#include "shell/Tabs.h"
#include "shell/WidgetKit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qv {

namespace {

// One half of the tab: an entry box with its add button on the left, the
// list on the right, the remove button and a help text below the box.
struct ListHalf
{
    QGridLayout* layout;
    QLineEdit* box;
    QListView* list;
    QPushButton* add;
    QPushButton* remove;
};

// The list spans rows 1 to 4 of column 2, while the box, add button and remove button use only
// rows 0 to 2 on the left. Rows 3 and 4 of columns 0 and 1 stay empty, and the caller must put its
// own content there.
ListHalf listHalf(const QString& boxCaption, QLineEdit* box, QPushButton* add, const QString& listCaption,
                  QListView* list, QPushButton* remove)
{
    auto* layout = new QGridLayout;
    layout->addWidget(kit::caption(boxCaption, box), 0, 0, 1, 2);
    layout->addWidget(box, 1, 0);
    layout->addWidget(add, 1, 1);
    layout->addWidget(kit::caption(listCaption, list), 0, 2);
    layout->addWidget(list, 1, 2, 4, 1);
    layout->addWidget(remove, 2, 0, 1, 2, Qt::AlignLeft);
    // Spare width is shared 5 to 4 between box and list; the add button's column has no stretch.
    layout->setColumnStretch(0, 5);
    layout->setColumnStretch(2, 4);
    return {layout, box, list, add, remove};
}

QComboBox* levelChoice(TextValue& spiderLevel)
{
    auto* choice = new QComboBox;
    choice->setObjectName(objectNames::spiderLevel);
    choice->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Filling an empty combo box selects its first item, so the selection is cleared again. Both
    // happen before bindChoice, so the passing "1" is gone by the time the value is bound.
    choice->setCurrentIndex(-1);
    choice->setMinimumContentsLength(3);
    bindChoice(*choice, spiderLevel);
    return choice;
}

QFrame* separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

SetupTab::SetupTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectNames::tabSetup);
    auto* layout = new QVBoxLayout(this);

    const ListHalf keywords =
        listHalf(QStringLiteral("Add Search &Word, URL or Filename:"),
                 kit::entryBox(objectNames::Text_trademark, form.Text_trademark),
                 kit::addButton(objectNames::listadd, QStringLiteral("Add Keyword")),
                 QStringLiteral("&List of Search Word, URL, or Filename:"), kit::listBox(form.trademarks),
                 kit::removeButton(objectNames::listremove, QStringLiteral("Remove &Keyword")));
    // The keyword half has no further controls, so its help takes both free rows.
    keywords.layout->addWidget(kit::helpText(objectNames::helpKeywords, HelpTexts::keywords()), 3, 0, 2, 2);
    layout->addLayout(keywords.layout, 1);
    layout->addWidget(separator());

    const ListHalf sites =
        listHalf(QStringLiteral("Add &Site: (include \"http://\")"),
                 kit::entryBox(objectNames::site_to_add, form.site_to_add),
                 kit::addButton(objectNames::Command4, QStringLiteral("Add Site")),
                 QStringLiteral("Additional Sites to S&pider:"), kit::listBox(form.spiderSites),
                 kit::removeButton(objectNames::Command5, QStringLiteral("Remove Si&te")));
    auto* levelRow = new QHBoxLayout;
    QComboBox* levels = levelChoice(form.spiderLevel);
    levelRow->addWidget(kit::caption(QStringLiteral("Lev&els to Spider:"), levels));
    levelRow->addWidget(levels);
    levelRow->addStretch();
    // Here the free rows are split: the level choice in row 3, the help in row 4.
    sites.layout->addLayout(levelRow, 3, 0, 1, 2);
    sites.layout->addWidget(kit::helpText(objectNames::helpAdditionalSites, HelpTexts::additionalSites()), 4,
                            0, 1, 2);
    layout->addLayout(sites.layout, 1);

    // These two lists are in no layout; the tab owns their views as child widgets.
    kit::hiddenList(form.level1, this);
    kit::hiddenList(form.level2, this);

    // The button and the Return key share this one action. The handlers hold the form by
    // reference, so it must outlive the tab.
    auto addKeyword = [&form] { guarded([&] { addEntry(form.Text_trademark, form.trademarks); }); };
    connect(keywords.add, &QPushButton::clicked, this, addKeyword);
    connect(keywords.box, &QLineEdit::returnPressed, this, addKeyword);
    connect(keywords.remove, &QPushButton::clicked, this,
            [&form] { guarded([&] { removeSelected(form.trademarks); }); });
    connect(sites.add, &QPushButton::clicked, this,
            [&form] { guarded([&] { addEntry(form.site_to_add, form.spiderSites); }); });
    connect(sites.remove, &QPushButton::clicked, this,
            [&form] { guarded([&] { removeSelected(form.spiderSites); }); });
}

} // namespace qv
