#pragma once

#include "core/Pause.h"

namespace qv::test {

// Stands in for the one-second pause: counts the pauses and returns at once.
class CountingPause : public Pause
{
public:
    void pauseOneSecond() override { ++count; }
    int count = 0;
};

} // namespace qv::test
