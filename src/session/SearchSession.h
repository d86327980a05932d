#pragma once

#include <QString>
#include <functional>

namespace qv {

struct Context;
struct ModernSearch;

// Start Search and Stop. A search runs from beginning to end inside
// Command1_Click; Command3_Click only raises the stop flag killProg.
// The clips a search plays: while it gathers the links, while it verifies the pages.
inline const QString SearchingClip = QStringLiteral("Filecopy.avi");
inline const QString VerifyingClip = QStringLiteral("search.avi");

class SearchSession
{
public:
    // Called once after the last keyword pass; its result is ignored.
    using VerifyResults = std::function<bool()>;

    SearchSession(Context& context, VerifyResults verifyResults);

    // Entered again while a search runs (from a yield to window events), it
    // returns at once: Command1 is disabled for as long as a search runs.
    void Command1_Click();
    void Command3_Click();

    // The searches from now on ask these sources instead of the catalogue's
    // engines and honour robots.txt; nullptr for the catalogue. Not owned.
    void setModernSearch(ModernSearch* modern) { m_modern = modern; }

    bool isRunning() const { return m_running; }
    // The last search ran out of memory and was ended there, as a stop ends.
    bool ranOutOfMemory() const { return m_outOfMemory; }
    // From the call of VerifyResults until it returns: the report is being written.
    bool isVerifying() const { return m_verifying; }
    // The last search came as far as checking its pages. A stop before
    // that, or passes that could ask nothing and found nothing to check,
    // leave the report and the history as they were.
    bool checkedPages() const { return m_checkedPages; }
    // The last search was on the classic web, and every query of the
    // catalogue's engines failed for a name not found or a refusal.
    bool catalogueUnreached() const { return m_catalogueUnreached; }

private:
    Context& m_context;
    VerifyResults m_verifyResults;
    ModernSearch* m_modern = nullptr;
    bool m_running = false;
    bool m_outOfMemory = false;
    bool m_verifying = false;
    bool m_checkedPages = false;
    bool m_catalogueUnreached = false;
};

} // namespace qv
