#pragma once

#include "core/Pause.h"
#include "core/StepFailure.h"

namespace qv {

// The rule under which the long procedures run: a step that fails is
// abandoned and the next step runs; a test whose evaluation fails counts as
// passed. The flavours differ in when the one-second pause is made:
//  - Search: only after a type mismatch;
//  - Verification: after every failure, which also raises the failure flag;
//  - Quiet: never (the harvesters' "skip it and go on").
class FailureRule
{
public:
    enum Flavour
    {
        Search,
        Verification,
        Quiet
    };

    FailureRule(Flavour flavour, Pause& pause);
    // A Quiet rule, which never pauses.
    FailureRule();

    template <typename Step> void step(Step&& run)
    {
        try {
            run();
        } catch (const StepFailure& failure) {
            handle(failure);
        }
    }

    template <typename Test> bool test(Test&& evaluate)
    {
        try {
            return evaluate();
        } catch (const StepFailure& failure) {
            handle(failure);
            return true;
        }
    }

    bool failureFlag() const { return m_failureFlag; }
    void lowerFailureFlag() { m_failureFlag = false; }
    int failureCount() const { return m_failureCount; }

private:
    void handle(const StepFailure& failure);

    Flavour m_flavour;
    Pause& m_pause;
    bool m_failureFlag = false;
    int m_failureCount = 0;
};

} // namespace qv
