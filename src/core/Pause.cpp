/*
 * Blocks the calling thread against a deadline fixed at entry, so late wake-ups do not add up.
 */
#include "core/Pause.h"

#include <chrono>
#include <thread>

namespace qv {

void ClockPause::pauseOneSecond()
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + seconds(1);
    while (steady_clock::now() < end) {
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(10), end - steady_clock::now()));
    }
}

} // namespace qv
