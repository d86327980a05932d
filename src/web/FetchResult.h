#pragma once

#include "core/FetchedExchange.h"

#include <QString>

namespace qv {

// What became of one fetch, so that the caller decides once what counts as gone.
enum class FetchOutcome
{
    Page,      // the page arrived; its text is in the result
    Absent,    // the server says the page is not there (404 or 410)
    Unchecked, // the page could not be checked; the reason says why
};

struct FetchResult
{
    FetchOutcome outcome = FetchOutcome::Unchecked;
    QString text;         // the decoded page, for Page
    QString reason;       // why the page could not be checked, for Unchecked
    int status = 0;       // the final answer's status code, 0 when none came
    QString statusLine;   // "HTTP/1.1 200 OK", "" when no answer came
    QString finalAddress; // the address the last redirect led to

    // What was sent and got back, when the fetcher keeps it.
    SharedExchange exchange;
};

// The fetch status as the window and the verbose run show it: the status
// line (or the reason, when no answer came) and the final address.
QString fetchStatusText(const FetchResult& result);

} // namespace qv
