/*
 * Retries a start-up step that throws, and turns the final failure into a message and a false
 * result.
 */
#include "shell/StartupSteps.h"

#include "shell/Dialogs.h"
#include "shell/SplashWindow.h"

#include <exception>
#include <new>

namespace qv {

namespace {

constexpr int StartupAttempts = 3;

void say(const std::unique_ptr<SplashWindow>& splash, const QString& text, const QString& title)
{
    if (splash) {
        splash->hide();
    }
    Dialogs::message(nullptr, text, title, MessageButtons::Ok);
}

} // namespace

bool runStartupStep(const std::function<void()>& step, const std::unique_ptr<SplashWindow>& splash)
{
    // The first two failures are retried silently, so a step must bear being run again from its
    // beginning after stopping partway.
    for (int attempt = 1;; ++attempt) {
        try {
            step();
            return true;
        } catch (const std::bad_alloc&) {
            // This handler has to precede the one for std::exception, the base class, which would
            // otherwise retry when memory runs out.
            say(splash, QStringLiteral("Out of memory! Closing application!"),
                QStringLiteral("Out of Memory"));
            return false;
        } catch (const std::exception& failure) {
            if (attempt == StartupAttempts) {
                say(splash,
                    QStringLiteral("Quorvane could not start: %1")
                        .arg(QString::fromLocal8Bit(failure.what())),
                    QString());
                return false;
            }
        }
    }
}

} // namespace qv
