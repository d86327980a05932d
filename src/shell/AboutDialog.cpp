/*
 * Builds the modal about box in its constructor: an icon on the left, the texts in the column
 * beside it, and a line and the buttons across both columns. The widgets are created without a
 * parent and become the dialog's children when they are put into its layout. OK closes the dialog,
 * while the system information button leaves it open.
 */
#include "shell/AboutDialog.h"

#include "app/ProgramFiles.h"
#include "core/Version.h"
#include "shell/Guarded.h"
#include "shell/ObjectNames.h"
#include "shell/SystemInfo.h"
#include "shell/WidgetKit.h"
#include "shell/WindowSizing.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

namespace {

QLabel* text(const QString& words, const QString& objectName = {})
{
    QLabel* label = kit::plainLabel(words, objectName);
    label->setWordWrap(true);
    return label;
}

QLabel* icon()
{
    auto* picture = new QLabel;
    picture->setObjectName(objectNames::picIcon);
    picture->setPixmap(QPixmap(programDataFolder() + QStringLiteral("/icons/quorvane-48.png")));
    // The fixed size holds the icon's place, so the texts do not move when the picture file cannot
    // be loaded.
    picture->setFixedSize(52, 52);
    return picture;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(objectNames::frmAbout);
    setWindowTitle(QStringLiteral("About Quorvane"));
    setModal(true);

    QLabel* title = text(QStringLiteral("Quorvane"), objectNames::lblTitle);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scaled from the label's own font, so the title follows the desktop's text size: 10 points
    // become 16.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);

    auto* separator = new QFrame;
    separator->setObjectName(objectNames::lineSeparator);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(objectNames::cmdOK);
    ok->setDefault(true);
    auto* systemInfo = new QPushButton(QStringLiteral("&System Info..."));
    systemInfo->setObjectName(objectNames::cmdSysInfo);
    // An auto-default button becomes the default while it has the focus, and Enter would then
    // start it instead of meaning OK.
    systemInfo->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    // Spans the rows of the title and the version.
    layout->addWidget(icon(), 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(title, 0, 1);
    layout->addWidget(text(versionText(), objectNames::lblVersion), 1, 1);
    layout->addWidget(text(QStringLiteral("Protect Your Good Name on the Internet"), objectNames::lblSlogan),
                      2, 1);
    layout->addWidget(
        text(QStringLiteral("The only internet search engine tool that verifies your search "
                            "criteria on matched pages and gives you a session to session report "
                            "of what has changed.\n"
                            "Copyright \u00a9 2026 Quorvane Software."),
             objectNames::lblDescription),
        3, 1);
    layout->addWidget(text(QStringLiteral("Contact: support@quorvane.example"), objectNames::lblContact), 4,
                      1);
    layout->addWidget(separator, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(systemInfo);
    layout->addLayout(buttons, 6, 0, 1, 2);
    // This has to come after the layout is filled, since the height depends on how the texts wrap,
    // and setFixedSize then freezes the size reached here.
    fitToWidth(*this, 420);
    setFixedSize(size());

    // OK is the default button (Enter) and the cancel button (Escape, which
    // a dialog turns into reject).
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(systemInfo, &QPushButton::clicked, this, [this] { guarded([&] { StartSysInfo(this); }); });
}

} // namespace qv
