/*
 * Builds the tab with the newsgroup help text and one check box, which is bound to the form's
 * checkNews.
 */
#include "core/MainForm.h"
#include "shell/Bindings.h"
#include "shell/HelpTexts.h"
#include "shell/ObjectNames.h"
#include "shell/Tabs.h"
#include "shell/WidgetKit.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qv {

NewsgroupsTab::NewsgroupsTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectNames::tabNewsgroups);
    auto* layout = new QVBoxLayout(this);
    // Spare height is shared by the stretch factors: one part for the help, two for the blank
    // below the check box.
    layout->addWidget(kit::helpText(objectNames::helpNewsgroups, HelpTexts::newsgroups()), 1);
    QCheckBox* news = kit::checkBox(objectNames::checkNews, QStringLiteral("Search &Newsgroups"));
    bindCheckBox(*news, form.checkNews);
    layout->addWidget(news);
    layout->addStretch(2);
}

} // namespace qv
