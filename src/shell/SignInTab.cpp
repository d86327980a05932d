/*
 * Builds the first page the user sees text on: a heading, two entry boxes bound to values of the
 * form, and a help text. There are no handlers here, because the binding made by the entry boxes
 * carries the typed text.
 */
#include "core/MainForm.h"
#include "shell/HelpTexts.h"
#include "shell/ObjectNames.h"
#include "shell/Tabs.h"
#include "shell/WidgetKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {

namespace {

QLabel* welcomeHeading()
{
    QLabel* heading = kit::plainLabel(
        QStringLiteral("Welcome to Quorvane, the Internet's First Corporate Intelligence Agent"),
        objectNames::welcomeHeading);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setBold(true);
    // The size is relative to the label's own font, so a 10 point font gives 13.5 points.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    heading->setFont(font);
    QPalette palette = heading->palette();
    // WindowText is the palette role a label draws its text with; the changed copy takes effect
    // only once it is set back.
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    heading->setPalette(palette);
    return heading;
}

} // namespace

SignInTab::SignInTab(MainForm& form, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectNames::tabSignIn);
    auto* layout = new QGridLayout(this);
    layout->addWidget(welcomeHeading(), 0, 0, 1, 2);
    QLineEdit* name = kit::entryBox(objectNames::Text_name, form.Text_name);
    QLineEdit* company = kit::entryBox(objectNames::Text1, form.Text1);
    layout->addWidget(kit::caption(QStringLiteral("&Name:"), name), 1, 0);
    layout->addWidget(name, 1, 1);
    layout->addWidget(kit::caption(QStringLiteral("&Company:"), company), 2, 0);
    layout->addWidget(company, 2, 1);
    layout->addWidget(kit::helpText(objectNames::helpSignIn, HelpTexts::signIn()), 3, 0, 1, 2);
    // The help row takes all spare height, which keeps the two entry rows together at the top.
    layout->setRowStretch(3, 1);
}

} // namespace qv
