/*
 * Builds the Preferences tab out of four parts: time-out, link filter, excluded sites and proxy.
 * The helper functions create the widgets and tie them to items of the MainForm, which holds the
 * values; the tab itself keeps no copy of them. User actions on the exclusion list go through the
 * list commands, which work on the form and not on the widgets. The form is held by reference in
 * the click handlers, so it must outlive the tab.
 */
#include "core/ListCommands.h"
#include "core/MainForm.h"
#include "core/ResultGroups.h"
#include "shell/Bindings.h"
#include "shell/Guarded.h"
#include "shell/HelpTexts.h"
#include "shell/ObjectNames.h"
#include "shell/Tabs.h"
#include "shell/WidgetKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace qv {

namespace {

QGroupBox* timeoutFrame(MainForm& form)
{
    auto* frame = new QGroupBox(QStringLiteral("&Timeout:"));
    frame->setObjectName(objectNames::frameTimeout);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(objectNames::timeOutAdjustSlider);
    // Arrow keys move the value by 1 and the page keys by 5, with a tick mark at each 10.
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setToolTip(
        QStringLiteral("How long should the program attempt to scan each site before giving up?"));
    // The slider has no caption label of its own, so this name is what a screen reader can
    // announce.
    slider->setAccessibleName(QStringLiteral("Timeout"));
    bindSlider(*slider, form.timeOutAdjustSlider);
    auto* readOut = new QLabel;
    readOut->setObjectName(objectNames::timeoutLabel);
    // Room for four digits is reserved from the start, so the slider does not change its length
    // when the read-out goes from, say, 60 to 1200.
    readOut->setMinimumWidth(readOut->fontMetrics().horizontalAdvance(QStringLiteral("1200")));
    readOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The read-out follows the form's timeoutLabel and has no direct connection to the slider, so
    // the number shown is whatever the form puts there.
    bindLabel(*readOut, form.timeoutLabel);

    auto* layout = new QGridLayout(frame);
    layout->addWidget(slider, 0, 0);
    layout->addWidget(readOut, 0, 1);
    layout->addWidget(kit::helpText(objectNames::helpTimeout, HelpTexts::timeout()), 1, 0, 1, 2);
    return frame;
}

QGroupBox* filterFrame(MainForm& form)
{
    auto* frame = new QGroupBox(QStringLiteral("Fi&lter:"));
    frame->setObjectName(objectNames::frameFilter);
    QCheckBox* ignore = kit::checkBox(objectNames::IgnoreLinks, QStringLiteral("&Ignore Links"));
    ignore->setToolTip(QStringLiteral("Select this option to ignore links that contain your trademarks.  "));
    bindCheckBox(*ignore, form.IgnoreLinks);
    auto* note = kit::caption(
        QStringLiteral("Click here to ignore sites that have links that contain your keywords."));
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(ignore);
    layout->addWidget(note);
    layout->addWidget(kit::helpText(objectNames::helpFilter, HelpTexts::filter()), 1);
    return frame;
}

// Returns a layout without a parent; the caller must add it to the tab's layout, which then takes
// over the widgets. The tab is passed in only as the context of the connections, so that they end
// when it is destroyed.
QLayout* exclusions(MainForm& form, QWidget* tab)
{
    QLineEdit* box = kit::entryBox(objectNames::newexclude, form.newexclude);
    QPushButton* add = kit::addButton(objectNames::exclude_add, QStringLiteral("Add Site to Exclude"));
    QPushButton* remove = kit::removeButton(objectNames::exclude_remove, QStringLiteral("Re&move Site"));
    QListView* list = kit::listBox(form.excluded);

    auto* layout = new QGridLayout;
    layout->addWidget(kit::caption(QStringLiteral("Add Site to &Exclude:"), box), 0, 0, 1, 2);
    layout->addWidget(box, 1, 0);
    layout->addWidget(add, 1, 1);
    layout->addWidget(remove, 2, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(kit::caption(QStringLiteral("List of &Sites to Exclude:"), list), 3, 0, 1, 2);
    layout->addWidget(list, 4, 0, 1, 2);
    layout->addWidget(kit::helpText(objectNames::helpExclusions, HelpTexts::exclusions()), 5, 0, 1, 2);
    // The list and the help text share the spare height at about three to two; the other rows keep
    // their own height.
    layout->setRowStretch(4, 3);
    layout->setRowStretch(5, 2);

    // The add button and the Return key share this handler. It reads the entry from the form's
    // newexclude and not from the box, so it depends on the binding having brought the typed text
    // there.
    auto addSite = [&form] { guarded([&] { addEntry(form.newexclude, form.excluded); }); };
    QObject::connect(add, &QPushButton::clicked, tab, addSite);
    QObject::connect(box, &QLineEdit::returnPressed, tab, addSite);
    QObject::connect(remove, &QPushButton::clicked, tab,
                     [&form] { guarded([&] { removeSelected(form.excluded); }); });
    return layout;
}

QGroupBox* proxyFrame(MainForm& form)
{
    auto* frame = new QGroupBox(QStringLiteral("Proxy"));
    frame->setObjectName(objectNames::frameProxy);
    QLineEdit* server = kit::entryBox(objectNames::ProxyServer, form.ProxyServer);
    QLineEdit* port = kit::entryBox(objectNames::ProxyPort, form.ProxyPort);
    // This limits the box's width on screen to about ten digits, not the number of characters it
    // accepts.
    port->setMaximumWidth(port->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    auto* note = kit::caption(QStringLiteral(
        "If you use a proxy server to access the Internet, please fill in the name and port of "
        "the server.  If you do not use a proxy server or do not know what one is, you should "
        "leave these fields empty."));
    note->setWordWrap(true);
    auto* layout = new QGridLayout(frame);
    layout->addWidget(kit::caption(QStringLiteral("Se&rver:"), server), 0, 0);
    layout->addWidget(server, 0, 1);
    layout->addWidget(kit::caption(QStringLiteral("&Port:"), port), 0, 2);
    layout->addWidget(port, 0, 3);
    layout->addWidget(note, 1, 0, 1, 4);
    // Only the server's column stretches, so a wider window gives its extra room to the server
    // name.
    layout->setColumnStretch(1, 1);
    return frame;
}

} // namespace

PreferencesTab::PreferencesTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectNames::tabPreferences);
    auto* left = new QVBoxLayout;
    left->addWidget(timeoutFrame(form), 1);
    left->addWidget(filterFrame(form), 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(exclusions(form, this), 1);
    auto* layout = new QVBoxLayout(this);
    // The frames and exclusion widgets were made without a parent; joining the tab's own layout
    // here makes them its children, and so the tab deletes them.
    layout->addLayout(columns, 1);
    layout->addWidget(proxyFrame(form));

    // Each group's entry holds a pointer to a member of MainForm, and form.*group.texts picks that
    // list out of this form. The lists get the tab as parent but no place in its layout.
    for (const ResultGroupInfo& group : resultGroups()) {
        kit::hiddenList(form.*group.texts, this);
    }
}

} // namespace qv
