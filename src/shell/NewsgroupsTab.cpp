/*
 * Builds a tab from a help text and one check box tied to the form's checkNews value; the help
 * takes one part of the spare height and the empty stretch below takes two.
 */
#include "core/MainForm.h"
#include "shell/Bindings.h"
#include "shell/HelpTexts.h"
#include "shell/Tabs.h"
#include "shell/WidgetKit.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qv {

NewsgroupsTab::NewsgroupsTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabNewsgroups"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kit::helpText(QStringLiteral("helpNewsgroups"), HelpTexts::newsgroups()), 1);
    QCheckBox* news = kit::checkBox(QStringLiteral("checkNews"), QStringLiteral("Search &Newsgroups"));
    bindCheckBox(*news, form.checkNews);
    layout->addWidget(news);
    layout->addStretch(2);
}

} // namespace qv
