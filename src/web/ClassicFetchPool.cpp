#include "web/ClassicFetchPool.h"

#include "web/ClassicConnection.h"
#include "web/ClassicFetchPlan.h"
#include "web/PageText.h"

namespace qv {

struct ClassicFetchPool::Slot
{
    Slot() : connection([this](const QString& text, bool) { status = text; }) {}

    ClassicConnection connection;
    QString status;
    QString connectError;
    ClassicFetchPlan plan;
    Completion completion;
};

ClassicFetchPool::ClassicFetchPool(ClassicFetchPlanner& planner) : m_planner(planner) {}

ClassicFetchPool::~ClassicFetchPool() = default;

ClassicFetchPool::Slot& ClassicFetchPool::idleSlot()
{
    for (const auto& slot : m_slots) {
        // A connection counts as closed shortly before finish() has taken the completion, so both
        // are checked.
        if (!slot->connection.isOpen() && !slot->completion) {
            return *slot;
        }
    }
    // Slots are held by pointer because the callbacks keep references to them, which must outlast
    // growth of the vector.
    m_slots.push_back(std::make_unique<Slot>());
    return *m_slots.back();
}

void ClassicFetchPool::start(const QString& address, Completion completion)
{
    ClassicFetchPlan plan;
    try {
        plan = m_planner.plan(address);
    } catch (...) {
        FetchedPage page;
        page.failure = std::current_exception();
        completeSoon(page, std::move(completion));
        return;
    }
    Slot& slot = idleSlot();
    slot.status = QStringLiteral("Connecting...");
    slot.plan = plan;
    slot.completion = std::move(completion);
    slot.connection.start(
        plan.target, plan.timeOutSeconds,
        [&planner = m_planner, address] { return planner.requestFor(address); },
        [this, &slot] { finish(slot); });
    slot.connectError =
        slot.connection.errorNumber() > 0
            ? connectErrorText(slot.connection.errorNumber(), slot.connection.errorDescription())
            : QString();
}

// Called from the connection's notification: the completion goes out from
// the event loop, where it may start the next fetch.
void ClassicFetchPool::finish(Slot& slot)
{
    FetchedPage page;
    page.text = pageTextOf(slot.connection.page());
    page.statusText = slot.status;
    page.connectError = slot.connectError;
    page.reachFailure = reachFailureOf(slot.plan, slot.connection.reachFailure());
    completeSoon(page, std::move(slot.completion));
    slot.completion = nullptr;
}

void ClassicFetchPool::completeSoon(const FetchedPage& page, Completion completion)
{
    QMetaObject::invokeMethod(
        &m_anchor, [page, completion = std::move(completion)] { completion(page); }, Qt::QueuedConnection);
}

void ClassicFetchPool::cancelAll()
{
    for (const auto& slot : m_slots) {
        if (!slot->connection.isOpen()) {
            continue;
        }
        // Drops the connection's own callback, so finish() does not follow. Fetches that had
        // already ended are skipped above and still deliver their page.
        slot->connection.cancel();
        FetchedPage page;
        page.uncheckedReason = stoppedReason();
        page.statusText = slot->status;
        page.connectError = slot->connectError;
        const Completion completion = std::move(slot->completion);
        slot->completion = nullptr;
        completion(page);
    }
}

qsizetype ClassicFetchPool::bytesInFlight() const
{
    qsizetype bytes = 0;
    for (const auto& slot : m_slots) {
        bytes += slot->connection.isOpen() ? slot->connection.page().size() : 0;
    }
    return bytes;
}

int ClassicFetchPool::openFetchCount() const
{
    int open = 0;
    for (const auto& slot : m_slots) {
        open += slot->connection.isOpen() ? 1 : 0;
    }
    return open;
}

} // namespace qv
