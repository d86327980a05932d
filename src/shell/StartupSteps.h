#pragma once

#include <functional>
#include <memory>

namespace qv {

class SplashWindow;

// Runs one step of the window's start-up. A step that fails is tried
// again, up to three times; running out of memory ends the program at
// once. Before it says either, the splash (when there is one) is hidden,
// so that the message is never under it. Returns false when the program
// must end.
bool runStartupStep(const std::function<void()>& step, const std::unique_ptr<SplashWindow>& splash);

} // namespace qv
