#pragma once

#include "core/SilentEffects.h"

namespace qv::bench {

// Window effects that show nothing and count the list repaints.
class QuietEffects : public SilentEffects
{
public:
    void repaintList(const ListModel&) override { ++repaints; }

    long long repaints = 0;
};

} // namespace qv::bench
