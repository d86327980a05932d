#pragma once

#include <QByteArray>
#include <QFile>
#include <sys/resource.h>

namespace qv::test {

// The peak resident memory of this process, in MiB, since the last reset
// (Linux: VmHWM, which writing "5" to clear_refs sets back to what is
// resident now).
inline void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

// A memory field of /proc/self/status ("VmHWM", "VmRSS") in MiB, -1 when it
// cannot be read.
inline qint64 statusMemoryMiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() / 1024;
        }
    }
    return -1;
}

inline qint64 peakMemoryMiB()
{
    return statusMemoryMiB("VmHWM");
}

inline qint64 residentMemoryMiB()
{
    return statusMemoryMiB("VmRSS");
}

// The largest peak of any child process waited for so far, in MiB.
inline qint64 childrenPeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace qv::test
