/*
 * Lays out the search tab: the results list with the buttons and two animations beside it, and the
 * progress caption and bar below. The list, the stop flag and the bar are tied to the form's own
 * values, so the tab keeps no search state itself. The buttons are not connected here, and what is
 * hidden at the start stays so until other code shows it.
 */
#include "core/MainForm.h"
#include "shell/Bindings.h"
#include "shell/BusyCaption.h"
#include "shell/ClipPlayer.h"
#include "shell/ObjectNames.h"
#include "shell/Tabs.h"
#include "shell/WidgetKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>

namespace qv {

namespace {

ClipPlayer* clip(const QString& objectName)
{
    auto* player = new ClipPlayer;
    player->setObjectName(objectName);
    player->setFixedSize(100, 76);
    player->setAccessibleName(QStringLiteral("Animation"));
    // Hidden explicitly, so that showing the tab does not show the player along with it.
    player->hide();
    return player;
}

} // namespace

SearchTab::SearchTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectNames::tabSearch);
    results = kit::listBox(form.results);
    Command1 = kit::button(objectNames::Command1, QStringLiteral("Start Search"));
    Command3 = kit::button(objectNames::Command3, QStringLiteral("Stop"));
    Command3->hide();
    searchAnim = clip(objectNames::searchAnim);
    Animation2 = clip(objectNames::Animation2);

    // The stop flag: a check box that the user never sees.
    QCheckBox* stopFlag = kit::checkBox(objectNames::killProg, QString());
    // The flag is in no layout, so nothing else would give it a parent; without one it would be a
    // separate window that the tab does not delete.
    stopFlag->setParent(this);
    bindCheckBox(*stopFlag, form.killProg);
    stopFlag->hide();

    auto* bar = new QProgressBar;
    bar->setObjectName(objectNames::ProgressBar);
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("Progress"));
    bindProgressBar(*bar, form.ProgressBar);
    auto* progressPlace = new BusyCaption(objectNames::ProgressLabel);
    progressPlace->setFramed();
    // The label belongs to the BusyCaption, so it is the BusyCaption that goes into the layout
    // below.
    ProgressLabel = progressPlace->caption();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addSpacing(12);
    buttons->addWidget(searchAnim, 0, Qt::AlignHCenter);
    buttons->addWidget(Animation2, 0, Qt::AlignHCenter);
    buttons->addStretch();

    auto* layout = new QGridLayout(this);
    layout->addWidget(kit::caption(QStringLiteral("&Results"), results), 0, 0);
    layout->addWidget(results, 1, 0);
    layout->addLayout(buttons, 1, 1);
    // Row 2, column 0, one row high and two columns wide, so that it runs under both the list and
    // the buttons.
    layout->addWidget(progressPlace, 2, 0, 1, 2);
    layout->addWidget(bar, 3, 0, 1, 2);
    // The button column has no stretch, so extra width goes to the list.
    layout->setColumnStretch(0, 1);
}

} // namespace qv
