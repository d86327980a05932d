#pragma once

namespace qv {

// The program with its window: splash, main window, event loop. Returns the
// program's exit status.
int RunWindow(int& argc, char** argv);

} // namespace qv
