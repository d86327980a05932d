/*
 * Passes a stop signal from the handler to the event loop. The handler records the first signal
 * and writes a byte to one socket; the notifier watching the other calls the stop function outside
 * the handler.
 */
#include "app/StopSignals.h"

#include "notify/NotifierStop.h"

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::array StoppingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t receivedSignal = 0;
int signalSockets[2] = {-1, -1};

extern "C" void onStopSignal(int signal)
{
    // A second signal of any of the four kinds ends here, with the status of that second signal.
    // _exit runs no destructors, so the notifier is ended first.
    if (receivedSignal != 0) {
        notifierStop::endNow();
        _exit(exitCode(stoppedBy(signal)));
    }
    receivedSignal = signal;
    // A notifier's program ends now, not at its time limit; the event loop
    // may not run again until it has.
    notifierStop::request();
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[1], &byte, 1);
}

void closeSignalSockets()
{
    for (int& fd : signalSockets) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

} // namespace

StopSignals::StopSignals(std::function<void()> stop) : m_stop(std::move(stop))
{
    receivedSignal = 0;
    notifierStop::reset();
    // The sockets come before the handlers, which write to them. Without a pair no handler is
    // installed and the signals keep their previous effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(signalSockets[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readSignal(); });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : StoppingSignals) {
        sigaction(signal, &action, nullptr);
    }
}

StopSignals::~StopSignals()
{
    // The handlers go first, so that none can write to a closed descriptor.
    for (const int signal : StoppingSignals) {
        std::signal(signal, SIG_DFL);
    }
    m_notifier.reset();
    closeSignalSockets();
}

std::optional<ExitStatus> StopSignals::stoppedStatus()
{
    if (receivedSignal == 0) {
        return std::nullopt;
    }
    return stoppedBy(receivedSignal);
}

void StopSignals::readSignal()
{
    char byte = 0;
    // The byte only wakes the loop; the status comes from receivedSignal.
    [[maybe_unused]] const ssize_t read = ::read(signalSockets[0], &byte, 1);
    if (m_stop) {
        m_stop();
    }
}

void ignoreClosedOutputs()
{
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace qv
