/*
 * Takes the program from start to exit status. Four startup steps show the splash, build the
 * program and its window, close the splash and show the window; each relies on what the earlier
 * ones made. The event loop then runs until the application quits, and a stop signal, if one came,
 * decides the status instead of the loop.
 */
#include "shell/RunWindow.h"

#include "app/Program.h"
#include "app/ProgramFiles.h"
#include "app/StopSignals.h"
#include "core/Version.h"
#include "shell/MainWindow.h"
#include "shell/SplashWindow.h"
#include "shell/StartupSteps.h"
#include "shell/WidgetEffects.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>
#include <memory>

namespace qv {

int runWindow(int& argc, char** argv, const QString& reportPath)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(versionNumber());
    QApplication::setWindowIcon(QIcon(programDataFolder() + QStringLiteral("/icons/quorvane-128.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));

    // Destruction runs in reverse order of declaration: stopSignals goes first, so its callback
    // cannot meet a destroyed window, then the window, the program it was built on, and the
    // effects both were given.
    std::unique_ptr<SplashWindow> splash;
    WidgetEffects effects;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainWindow> window;
    // A signal and the end of the desktop session each close the window as
    // its close button does: a search stops first, then all is saved. A
    // signal that comes before the window is shown closes it once it is.
    StopSignals stopSignals([&window] {
        if (window && window->isVisible()) {
            window->close();
        }
    });
    // The && chain stops at the first step that returns false, so window->show() is not reached
    // when building the window failed and the pointer is still null.
    const bool started = runStartupStep(
                             [&] {
                                 splash = std::make_unique<SplashWindow>();
                                 splash->showNow();
                             },
                             splash) &&
                         runStartupStep(
                             [&] {
                                 program = std::make_unique<Program>(effects, reportPath);
                                 window = std::make_unique<MainWindow>(*program, effects);
                             },
                             splash) &&
                         runStartupStep([&] { splash->close(); }, splash) &&
                         runStartupStep([&] { window->show(); }, splash);
    if (!started) {
        return exitCode(ExitStatus::RanWithProblems);
    }
    splash.reset();
    QTimer::singleShot(0, window.get(), [&window] { window->showStartWarnings(); });
    // The callback ignores a signal while the window is hidden, so an early one is picked up here.
    // The close is queued because quitting before exec() has started would not end the loop.
    if (StopSignals::stoppedStatus()) {
        QTimer::singleShot(0, window.get(), &QWidget::close);
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [&window](QSessionManager&) { window->endWithDesktopSession(); });
    const int status = QApplication::exec();
    // Read again after the loop, since the signal may have come while it ran. SIGTERM, number 15,
    // gives 143 whatever exec() returned.
    return StopSignals::stoppedStatus() ? exitCode(*StopSignals::stoppedStatus()) : status;
}

} // namespace qv
