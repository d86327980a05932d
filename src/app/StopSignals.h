#pragma once

#include "app/ExitStatus.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

// Turns the signals that ask a run to end (Ctrl-C, SIGTERM, a closed
// terminal's SIGHUP, SIGQUIT) into a call of `stop` from the event loop, so
// that the run ends as a stop ends and saves what it holds. The handler only
// writes the signal's number down a socket pair; the call comes at the next
// yield to events; a notifier's program that runs then is ended at once. A
// second signal ends the program at once, its notifier's program and the
// secrets file it was given with it. One instance at
// a time: the handler's state is the process's.
class StopSignals
{
public:
    explicit StopSignals(std::function<void()> stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The status of a stop by the first signal that came, nothing while none came.
    static std::optional<ExitStatus> stoppedStatus();

private:
    void readSignal();

    std::function<void()> m_stop;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Writes to a closed standard output or error (a reader gone, a terminal
// closed) fail instead of ending the program.
void ignoreClosedOutputs();

} // namespace qv
