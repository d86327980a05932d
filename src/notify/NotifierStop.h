#pragma once

#include <QByteArray>
#include <sys/types.h>

namespace qv::notifierStop {

// A run that is asked to end (a signal) while a notifier's program runs ends
// that program's process group at once, rather than after its time limit,
// and sends nothing more. The program's group and the file that holds
// secrets for it are kept where a signal handler can reach them.

// Called from a signal handler (async-signal-safe): from now on the
// notifiers stop; the running program's group gets SIGTERM.
void request() noexcept;
// Called from a signal handler right before the process ends
// (async-signal-safe): SIGKILL to the running program's group, and the
// secrets file removed.
void endNow() noexcept;
bool requested() noexcept;
// A new run: the notifiers may send again.
void reset() noexcept;

// The process group of the notifier's program that runs now; 0 for none.
void setRunningGroup(pid_t group) noexcept;

// Sends signal to the process group while any of it is left
// (async-signal-safe); true when sent. Never to an id of 1 or less (0 is
// the caller's own group, 1 init), nor to a group that has gone, whose id a
// new process may have taken.
bool signalGroup(pid_t group, int signal) noexcept;

// While it lives, the file at path holds secrets that a run ended by a
// signal removes before it goes.
class SecretFileGuard
{
public:
    explicit SecretFileGuard(const QByteArray& path);
    ~SecretFileGuard();
    SecretFileGuard(const SecretFileGuard&) = delete;
    SecretFileGuard& operator=(const SecretFileGuard&) = delete;
};

} // namespace qv::notifierStop
