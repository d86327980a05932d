#pragma once

#include <functional>

namespace qv {

struct Context;

// Start Search and Stop. A search runs from beginning to end inside
// Command1_Click; Command3_Click only raises the stop flag killProg.
class SearchSession
{
public:
    // Called once after the last keyword pass; its result is ignored.
    using VerifyResults = std::function<bool()>;

    SearchSession(Context& context, VerifyResults verifyResults);

    void Command1_Click();
    void Command3_Click();

private:
    Context& m_context;
    VerifyResults m_verifyResults;
};

} // namespace qv
