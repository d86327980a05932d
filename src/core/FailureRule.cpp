/*
 * Decides what a failed step costs: handle() counts the failure, then pauses or raises the flag as
 * the flavour demands.
 */
#include "core/FailureRule.h"

namespace qv {

namespace {

class NoPause : public Pause
{
public:
    void pauseOneSecond() override {}
};

// Default-built rules keep a reference to this one object, which has no state to share.
NoPause noPause;

} // namespace

FailureRule::FailureRule() : FailureRule(Quiet, noPause) {}

FailureRule::FailureRule(Flavour flavour, Pause& pause) : m_flavour(flavour), m_pause(pause) {}

void FailureRule::handle(const StepFailure& failure)
{
    ++m_failureCount;
    switch (m_flavour) {
    case Search:
        if (failure.kind() == FailureKind::TypeMismatch) {
            m_pause.pauseOneSecond();
        }
        break;
    case Verification:
        m_failureFlag = true;
        m_pause.pauseOneSecond();
        break;
    case Quiet:
        break;
    }
}

} // namespace qv
