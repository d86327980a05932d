/*
 * Shares the running notifier's process group and secrets file with signal handlers. Plain static
 * storage and system calls are used because a handler may not allocate or lock.
 */
#include "notify/NotifierStop.h"

#include <csignal>
#include <cstring>
#include <limits.h>
#include <unistd.h>

namespace qv::notifierStop {

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t runningGroup = 0;
volatile std::sig_atomic_t secretFileKept = 0;
char secretFile[PATH_MAX] = {};

} // namespace

void request() noexcept
{
    // Set before the signal goes out, so whoever sees the program end finds the request already
    // there.
    stopRequested = 1;
    signalGroup(runningGroup, SIGTERM);
}

void endNow() noexcept
{
    signalGroup(runningGroup, SIGKILL);
    if (secretFileKept != 0) {
        ::unlink(secretFile);
    }
}

bool requested() noexcept
{
    return stopRequested != 0;
}

void reset() noexcept
{
    stopRequested = 0;
}

void setRunningGroup(pid_t group) noexcept
{
    runningGroup = group;
}

bool signalGroup(pid_t group, int signal) noexcept
{
    return group > 1 && ::kill(-group, 0) == 0 && ::kill(-group, signal) == 0;
}

SecretFileGuard::SecretFileGuard(const QByteArray& path)
{
    // A path must leave room for its closing NUL. The flag is set last, so a handler never reads a
    // half-copied path.
    if (path.size() < qsizetype(sizeof secretFile)) {
        std::memcpy(secretFile, path.constData(), size_t(path.size()) + 1);
        secretFileKept = 1;
    }
}

SecretFileGuard::~SecretFileGuard()
{
    secretFileKept = 0;
}

} // namespace qv::notifierStop
