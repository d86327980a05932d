#pragma once

#include "core/PageHistorySummary.h"

#include <QString>
#include <optional>

namespace qv {

// What verification made of one page in one search.
enum class PageVerdict
{
    New,        // New This Time
    StillThere, // Still There
    Gone,       // Gone
    Returned,   // Returned
    Unchecked,  // could not be checked; the reason says why
};

struct PageOutcome
{
    QString address;
    QString keyword;
    PageVerdict verdict = PageVerdict::Unchecked;
    QString excerpt; // the text around the keyword, for a confirmed page
    QString reason;  // why it could not be checked, or what the Gone list says
};

// Told of every page's outcome as verification decides it, right after the
// page's fetch, before the next fetch. It must not throw.
class PageOutcomeSink
{
public:
    virtual ~PageOutcomeSink() = default;
    virtual void pageChecked(const PageOutcome& outcome) = 0;
    // The page's history with its outcome of this search, once told; none
    // where the sink keeps no history.
    virtual std::optional<PageHistorySummary> historyOf(const QString& address)
    {
        Q_UNUSED(address);
        return std::nullopt;
    }
};

// The outcome as the window and the report name it.
inline QString verdictTitle(PageVerdict verdict)
{
    switch (verdict) {
    case PageVerdict::New:
        return QStringLiteral("New This Time");
    case PageVerdict::StillThere:
        return QStringLiteral("Still There");
    case PageVerdict::Gone:
        return QStringLiteral("Gone");
    case PageVerdict::Returned:
        return QStringLiteral("Returned");
    case PageVerdict::Unchecked:
        break;
    }
    return QStringLiteral("Could Not Be Checked");
}

} // namespace qv
