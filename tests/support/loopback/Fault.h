#pragma once

namespace qv::test {

// How the loopback web misbehaves for a path (or for every path).
enum class Fault
{
    None,             // answer in full, then close
    Stall,            // take the request, then neither answer nor close
    PartialThenStall, // send the first half of the answer, then neither send more nor close
    PartialThenClose, // send the first half of the answer, then close
    CloseAtOnce,      // close as soon as the request has arrived, sending nothing
    Drip,             // send the answer a few bytes at a time (see setDripPace), then close
    NeverClose,       // send the answer in full, then keep the connection open
    Flood,            // send the answer, then a filler as fast as the client takes it (see setFlood)
};

} // namespace qv::test
