#pragma once

#include <map>
#include <string>
#include <sys/types.h>

namespace qv::bench {

// System calls by name, as strace counts them.
using SyscallCounts = std::map<std::string, long>;

long totalOf(const SyscallCounts& counts);

// Counts the system calls the calling thread makes while it lives, by
// attaching strace to that thread alone, so a server on another thread of
// the same process is not counted. Tracing slows every call down: time
// nothing while one is attached. When strace cannot be started or attached,
// available() is false and finish() returns nothing.
class SyscallCount
{
public:
    SyscallCount();
    ~SyscallCount();
    SyscallCount(const SyscallCount&) = delete;
    SyscallCount& operator=(const SyscallCount&) = delete;

    bool available() const { return m_tracer > 0; }
    // Detaches and returns the counts; the object is finished then.
    SyscallCounts finish();

private:
    pid_t m_tracer = -1;
    std::string m_output;
};

} // namespace qv::bench
