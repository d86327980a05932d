#pragma once

#include "core/PageSource.h"
#include "web/FetchResult.h"

#include <QString>
#include <exception>
#include <functional>

namespace qv {

// One page as a fetch that did not wait for it left it, to be handed out
// when its turn comes.
struct FetchedPage
{
    QString text;               // the page as it arrived, "" when nothing arrived
    QString uncheckedReason;    // as PageSource::uncheckedReason tells it
    std::exception_ptr failure; // the StepFailure the fetch raised, thrown when handed out
    QString statusText;         // the fetch status the fetch ended with, "" for none
    QString connectError;       // the message of an attempt that could not even start, "" for none
    FetchResult result;         // what the modern fetch came to, without its text; default elsewhere
    ReachFailure reachFailure = ReachFailure::None; // as PageSource::reachFailure tells it

    qsizetype heldBytes() const
    {
        return text.size() * qsizetype(sizeof(QChar)) + (result.exchange ? result.exchange->body.size() : 0);
    }
};

// Fetches pages without waiting for them; several may be open at once.
class AsyncPageFetch
{
public:
    using Completion = std::function<void(const FetchedPage&)>;

    virtual ~AsyncPageFetch() = default;
    // Starts fetching the address; its completion follows once, from the
    // event loop.
    virtual void start(const QString& address, Completion completion) = 0;
    // Ends every open fetch at once; each completes unchecked, "stopped".
    virtual void cancelAll() = 0;
    // The bytes the open fetches hold so far, their bodies as they arrived.
    virtual qsizetype bytesInFlight() const = 0;
    // Whether the fetch of the address may keep `moreBytes` more of its body
    // now. A fetch that can wait asks before it keeps more and, refused,
    // waits (its time-out standing still) until resumeHeld.
    using BodyRoom = std::function<bool(const QString& address, qsizetype moreBytes)>;
    virtual void setBodyRoom(BodyRoom) {}
    // Whether the fetch of the address may send the request a redirect leads
    // to now; a hop refused waits until resumeHeld.
    using HopGate = std::function<bool(const QString& address, const QString& hopTarget)>;
    virtual void setHopGate(HopGate) {}
    virtual void resumeHeld() {}
};

// The reason a fetch ended by a stop is unchecked.
inline QString stoppedReason()
{
    return QStringLiteral("stopped");
}

} // namespace qv
