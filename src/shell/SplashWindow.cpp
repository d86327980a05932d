#include "shell/SplashWindow.h"

#include "app/ProgramFiles.h"
#include "core/Version.h"
#include "shell/ObjectNames.h"
#include "shell/WidgetKit.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSysInfo>

namespace qv {

namespace {

// Changes the given label and returns it, so that calls can be nested inside addWidget. The scale
// multiplies the label's own font size: 2.4 makes 24 points of 10, and 1 leaves it as it is.
QLabel* styled(QLabel* label, double scale, bool bold, const QColor& colour)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel* logo()
{
    auto* picture = new QLabel;
    picture->setObjectName(objectNames::imgLogo);
    const QPixmap pixmap(programDataFolder() + QStringLiteral("/icons/logo.png"));
    // Without the picture file the label stays blank, but its fixed size keeps the rest of the
    // splash in place.
    if (!pixmap.isNull()) {
        picture->setPixmap(pixmap);
    }
    picture->setFixedSize(100, 100);
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

} // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(objectNames::frmSplash);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 32, 96));
    setPalette(palette);
    const QColor white(Qt::white);

    auto* bullets = new QVBoxLayout;
    for (const char* text :
         {"Protect Your Trade Names", "Research the Competition", "Conduct Market Studies"}) {
        // The bullet sign is not a Latin-1 character, so it comes from a Unicode literal and only
        // the plain text goes through fromLatin1.
        bullets->addWidget(styled(kit::plainLabel(QStringLiteral("\u2022 ") + QString::fromLatin1(text)), 1.1,
                                  false, white));
    }

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setHorizontalSpacing(18);
    layout->addWidget(logo(), 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(
        styled(kit::plainLabel(QStringLiteral("Quorvane"), objectNames::lblProductName), 2.4, true, white), 0,
        1);
    layout->addWidget(styled(kit::plainLabel(QStringLiteral("The Corporate Intelligence Agent")), 1.2, true,
                             QColor(255, 214, 0)),
                      1, 1);
    layout->addLayout(bullets, 2, 1);
    layout->addWidget(
        styled(kit::plainLabel(QSysInfo::prettyProductName(), objectNames::lblPlatform), 1, false, white), 3,
        1);
    layout->addWidget(styled(kit::plainLabel(versionText(), objectNames::lblVersion), 1, true, white), 4, 1);
    layout->addWidget(styled(kit::plainLabel(QStringLiteral("Quorvane Software"), objectNames::lblCompany),
                             0.9, false, white),
                      5, 0, 1, 2);
    layout->addWidget(
        styled(
            kit::plainLabel(QStringLiteral("Copyright \u00a9 2026 Quorvane Software. All rights reserved."),
                            objectNames::lblCopyright),
            0.9, false, white),
        6, 0, 1, 2);
}

void SplashWindow::showNow()
{
    // The size must be final before the centre is worked out. On a free area of 1920 by 1040 at
    // the origin, a 400 by 300 splash goes to 959 - 199 = 760 and 519 - 149 = 370.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    repaint();
    // Lets the window system's events through so that the splash really appears. Clicks and keys
    // are held back until later, so none is handled in the middle of start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qv
