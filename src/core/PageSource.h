#pragma once

#include "core/FetchedExchange.h"

#include <QString>
#include <QStringList>

namespace qv {

// Why the last fetch reached no server, where the fetch can tell.
enum class ReachFailure
{
    None,         // a server answered, or the fetch did not tell
    NameNotFound, // the host name is not known
    Refused,      // the host refused the connection
    Other,        // anything else: no route, a time-out, the proxy
};

// Where the harvesters and verification get pages from: the page fetcher in
// the program, anything that serves pages in a test.
class PageSource
{
public:
    virtual ~PageSource() = default;
    // The page as it arrived, "" when nothing arrived. May throw a StepFailure.
    virtual QString FetchPage(const QString& address) = 0;
    // Why the last FetchPage could not tell whether the page is there (no
    // answer, a time-out, status 5xx or 429), "" when it could: the page
    // arrived, or the server said it is not there. A source that cannot
    // tell the two apart always answers "".
    virtual QString uncheckedReason() const { return {}; }
    // The addresses FetchPage will be asked for next, in this order, so that
    // a source may fetch them ahead; an empty list ends that. A source that
    // fetches one page at a time ignores it.
    virtual void expectPages(const QStringList& addresses) { Q_UNUSED(addresses); }
    // Whether expected pages are fetched ahead, so that it pays to tell
    // them before their turn.
    virtual bool fetchesAhead() const { return false; }
    // Why the last FetchPage reached no server; None where it cannot tell.
    virtual ReachFailure reachFailure() const { return ReachFailure::None; }
    // What the last FetchPage sent and got back, when the source keeps it.
    virtual SharedExchange lastExchange() const { return {}; }
};

} // namespace qv
