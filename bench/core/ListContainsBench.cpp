// ListModel::contains on a full list (32,767 entries) beside a linear scan of
// the same entries, measured in the same run.

#include "core/ListModel.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Times the membership test of a full ListModel against std::find over the same entries, once with
// probes that are present and once with probes that are absent. The full number in each address
// keeps the addresses distinct, and main fills the list from the same function that probesOf uses,
// so a probe's number alone decides whether it is found.
QString address(int i)
{
    return QStringLiteral("http://www%1.example.com/pages/article-%2.html").arg(i % 977).arg(i);
}

// Nanoseconds per lookup over `probes`, with the number found.
double nanosPerLookup(const QStringList& probes, const std::function<bool(const QString&)>& contains,
                      int& found)
{
    found = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& probe : probes) {
        found += contains(probe) ? 1 : 0;
    }
    return static_cast<double>(timer.nsecsElapsed()) / probes.size();
}

// Strides through the list so that lookups do not follow entry order: with stride 7919, probe 5 is
// 39,595 % 32,767 = 6,828. An offset of MaxEntries moves each number past the last entry, which
// makes the probe absent.
QStringList probesOf(int count, int stride, int offset)
{
    QStringList probes;
    for (int i = 0; i < count; ++i) {
        probes.append(address((i * stride) % qv::ListModel::MaxEntries + offset));
    }
    return probes;
}

void compare(const char* name, const qv::ListModel& list, const QStringList& probes)
{
    int hashedFound = 0;
    int scannedFound = 0;
    const double hashed = nanosPerLookup(
        probes, [&](const QString& s) { return list.contains(s); }, hashedFound);
    const double scanned = nanosPerLookup(
        probes,
        [&](const QString& s) {
            // Stops at the first match, so only absent probes cost a walk over the full list.
            return std::find(list.entries().begin(), list.entries().end(), s) != list.entries().end();
        },
        scannedFound);
    std::printf("%s (%lld lookups, found %d / %d)\n", name, static_cast<long long>(probes.size()),
                hashedFound, scannedFound);
    std::printf("  ListModel::contains %12.1f ns per lookup\n", hashed);
    std::printf("  linear scan         %12.1f ns per lookup  (%.0fx)\n\n", scanned, scanned / hashed);
}

} // namespace

int main()
{
    qv::ListModel list(QStringLiteral("results"));
    for (int i = 0; i < qv::ListModel::MaxEntries; ++i) {
        list.append(address(i));
    }
    std::printf("ListContains on a list of %d entries\n\n", list.count());
    compare("entries present", list, probesOf(4000, 7919, 0));
    compare("entries absent", list, probesOf(4000, 7919, qv::ListModel::MaxEntries));
    return 0;
}
