#pragma once

#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "support/CountingPause.h"
#include "support/RecordingEffects.h"
#include "support/memoryweb/MemoryWeb.h"

namespace qv::test {

// What a procedure of a search works on, with the web in memory, the window's
// effects recorded and the failure rule's pauses counted.
struct MemoryContext
{
    MainForm form;
    RecordingEffects effects;
    MemoryWeb web;
    CountingPause pause;
    EngineHosts hosts;
    Context context{form, effects, web, pause, hosts};
};

} // namespace qv::test
