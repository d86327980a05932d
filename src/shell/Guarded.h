#pragma once

#include <QtGlobal>
#include <exception>
#include <new>

namespace qv {

// Runs a slot's work so that nothing it throws reaches Qt's event loop, which
// cannot carry exceptions: a failure ends the slot's work and is logged.
template <typename Work> void guarded(Work&& work) noexcept
{
    try {
        work();
    } catch (const std::bad_alloc&) {
        qCritical("Quorvane: out of memory in a window command");
    } catch (const std::exception& failure) {
        qWarning("Quorvane: a window command failed: %s", failure.what());
    } catch (...) {
        qWarning("Quorvane: a window command failed");
    }
}

} // namespace qv
