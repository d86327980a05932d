#pragma once

#include <QString>

namespace qv {

// The program with its window: splash, main window, event loop. Returns the
// program's exit status: 128 + the signal's number when a signal closed the
// window. The report goes to `reportPath`.
int runWindow(int& argc, char** argv, const QString& reportPath);

} // namespace qv
