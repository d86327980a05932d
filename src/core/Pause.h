#pragma once

namespace qv {

// The failure rule's pause. It processes no window events; tests replace it
// so that a suite full of failures stays fast.
class Pause
{
public:
    virtual ~Pause() = default;
    virtual void pauseOneSecond() = 0;
};

// Waits one second on the monotonic clock, polling it with short sleeps so
// the pause costs no processor time.
class ClockPause : public Pause
{
public:
    void pauseOneSecond() override;
};

} // namespace qv
