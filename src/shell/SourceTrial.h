#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace qv {

class MainForm;
struct SearchSource;
struct WebAccessSettings;

// The Try of the Search Sources dialog: asks one source once, through the
// fetch the web access settings choose (the modern fetch with their extra
// CA, else the classic page fetcher), bounded by the form's time-out slider
// and through its proxy. The wait lets window events through.
class SourceTrial
{
public:
    using StatusShown = std::function<void(const QString& status)>;

    // `status` gets the fetch's status texts as it goes.
    SourceTrial(MainForm& form, const WebAccessSettings& web, StatusShown status);
    ~SourceTrial();
    SourceTrial(const SourceTrial&) = delete;
    SourceTrial& operator=(const SourceTrial&) = delete;

    // For the user: how many links came back and the first of them, or why
    // none did. The classic fetch does not ask https addresses.
    QString run(const SearchSource& source, const QString& queryText);
    bool isRunning() const;
    // Ends a modern fetch that waits at once; a classic one ends at its time-out.
    void stop();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv
