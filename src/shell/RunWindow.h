#pragma once

namespace qv {

// The program with its window: splash, main window, event loop. Returns the
// program's exit status: 128 + the signal's number when a signal closed the
// window.
int runWindow(int& argc, char** argv);

} // namespace qv
