/*
 * Keeps a window of fetches running ahead of a caller that takes pages one by one. pump starts
 * entries, arrived files each finished page under its ticket and pumps again, and FetchPage waits
 * in awaitTurn, takes the page out, moves the window on and hands the page over. The counts of
 * open fetches, of fetches per server and of held bytes are shared by these steps and decide what
 * may start next. Arrivals come through callbacks, also while awaitTurn yields to events, so each
 * step leaves the counts settled before it calls the fetch again.
 */
#include "web/Prefetch.h"

#include "core/WindowEffects.h"
#include "web/HostKey.h"

#include <algorithm>

namespace qv {

// An entry goes from Waiting through Open and Arrived to Taken. After stop, one still Waiting
// skips Open and arrives with a stopped page.
struct Prefetch::Entry
{
    enum class State
    {
        Waiting,
        Open,
        Arrived,
        Taken
    };

    explicit Entry(const QString& address) : address(address), host(hostKeyOf(address)) {}

    QString address;
    QString host;
    State state = State::Waiting;
    FetchedPage page;
};

namespace {

FetchedPage stoppedPage()
{
    FetchedPage page;
    page.uncheckedReason = stoppedReason();
    page.result.reason = stoppedReason();
    return page;
}

} // namespace

// Fewer than one connection is raised to one; with none, pump could start nothing and awaitTurn
// would wait forever.
Prefetch::Prefetch(AsyncPageFetch& fetch, WindowEffects& effects, int connections, qsizetype heldBytesBound)
    : m_fetch(fetch), m_effects(effects), m_connections(std::max(1, connections)),
      m_heldBytesBound(heldBytesBound), m_alive(std::make_shared<bool>(true))
{
    // The page asked for gets room whatever is held, since the caller waits for it and frees
    // nothing meanwhile. For others, with a bound of 256 MiB, 100 held and 50 in flight, 2 more
    // fit: 100 + 3 * 52 = 256.
    m_fetch.setBodyRoom([this](const QString& address, qsizetype moreBytes) {
        return isAskedFor(address) ||
               m_heldBytes + DecodingFactor * (m_fetch.bytesInFlight() + moreBytes) <= m_heldBytesBound;
    });
    m_fetch.setHopGate(
        [this](const QString& address, const QString& hopTarget) { return moveToHop(address, hopTarget); });
}

// A redirect takes its fetch to the server it leads to: it may go only while
// that server has fewer than PerHostConnections open, and counts there from
// then on.
bool Prefetch::moveToHop(const QString& address, const QString& hopTarget)
{
    for (OpenFetch& open : m_open) {
        if (!open.entry || open.entry->address != address) {
            continue;
        }
        const QString target = hostKeyOf(hopTarget);
        // A hop within the same server keeps its place; counted again, it would be refused
        // whenever that server is at its limit.
        if (target == open.host) {
            return true;
        }
        if (m_openPerHost.value(target) >= PerHostConnections) {
            return false;
        }
        if (--m_openPerHost[open.host] <= 0) {
            m_openPerHost.remove(open.host);
        }
        ++m_openPerHost[target];
        open.host = target;
        return true;
    }
    return true;
}

// The alive flag goes down before cancelAll, so a fetch callback that runs during or after it
// returns without touching this object. The two hooks capture this as well and are replaced by
// empty ones.
Prefetch::~Prefetch()
{
    *m_alive = false;
    m_fetch.setBodyRoom({});
    m_fetch.setHopGate({});
    if (!m_open.isEmpty()) {
        m_fetch.cancelAll();
    }
}

void Prefetch::expectPages(const QStringList& addresses)
{
    letGoOfList();
    for (const QString& address : addresses) {
        m_list.push_back(std::make_unique<Entry>(address));
    }
    pump();
}

void Prefetch::letGoOfList()
{
    m_stopped = true; // nothing of the old list may start while it is let go
    // Unhooked before cancelAll and before the entries are destroyed, so a late arrival finds
    // nullptr and stores nothing. The open records stay until their arrival, and count against
    // their server until then.
    for (OpenFetch& open : m_open) {
        open.entry = nullptr;
    }
    if (!m_open.isEmpty()) {
        m_fetch.cancelAll();
    }
    m_list.clear();
    m_outOfTurn.reset();
    m_next = 0;
    m_heldBytes = 0;
    m_stopped = false;
}

// The entries stay hooked here, unlike in letGoOfList, so what a cancelled fetch still delivers
// reaches its entry. The stop lasts until expectPages.
void Prefetch::stop()
{
    m_stopped = true;
    m_fetch.cancelAll();
}

bool Prefetch::isAskedFor(const QString& address) const
{
    return (m_outOfTurn && m_outOfTurn->address == address) ||
           (m_next < m_list.size() && m_list[m_next]->address == address);
}

bool Prefetch::mayStart(const Entry& entry) const
{
    return entry.state == Entry::State::Waiting && m_openPerHost.value(entry.host) < PerHostConnections;
}

// Starts what may start: the page asked for out of turn, then the list's
// pages in order from the one asked for next.
void Prefetch::pump()
{
    if (m_stopped) {
        return;
    }
    if (m_outOfTurn && m_open.size() < m_connections && mayStart(*m_outOfTurn)) {
        startFetch(*m_outOfTurn);
    }
    // With 4 connections the window is 32 entries, from m_next to m_next + 31, cut at the end of
    // the list.
    const size_t lookahead = size_t(LookaheadPerConnection) * size_t(m_connections);
    const size_t end = std::min(m_list.size(), m_next + lookahead);
    for (size_t index = m_next; index < end && m_open.size() < m_connections; ++index) {
        Entry& entry = *m_list[index];
        // An entry whose server is full is passed over, so that later ones on other servers can
        // start. The one asked for next skips the memory test; otherwise pages held behind it
        // could block it for good.
        if (mayStart(entry) && (index == m_next || roomAhead())) {
            startFetch(entry);
        }
    }
}

// The pages held and the bodies in flight, each byte of which becomes up to
// two in its text while it is decoded beside it, below the bound.
bool Prefetch::roomAhead() const
{
    return m_heldBytes + DecodingFactor * m_fetch.bytesInFlight() < m_heldBytesBound;
}

void Prefetch::startFetch(Entry& entry)
{
    const quint64 ticket = ++m_lastTicket;
    entry.state = Entry::State::Open;
    // Recorded before the fetch starts, so that a callback run from inside start would find its
    // ticket.
    m_open.insert(ticket, OpenFetch{&entry, entry.host});
    ++m_openPerHost[entry.host];
    m_fetch.start(entry.address, [this, alive = m_alive, ticket](const FetchedPage& page) {
        if (*alive) {
            arrived(ticket, page);
        }
    });
}

void Prefetch::arrived(quint64 ticket, const FetchedPage& page)
{
    const auto open = m_open.constFind(ticket);
    if (open == m_open.constEnd()) {
        return;
    }
    Entry* entry = open->entry;
    // Copied before the erase ends the record. This is the server the fetch counts under now,
    // which after a redirect may differ from the entry's own host.
    const QString host = open->host;
    m_open.erase(open);
    if (--m_openPerHost[host] <= 0) {
        m_openPerHost.remove(host);
    }
    if (entry) {
        entry->page = page;
        entry->state = Entry::State::Arrived;
        m_heldBytes += page.heldBytes();
    }
    m_fetch.resumeHeld(); // a hop may wait for the server this fetch leaves
    pump();
}

Prefetch::Entry& Prefetch::awaitTurn(const QString& address)
{
    const bool inTurn = m_next < m_list.size() && m_list[m_next]->address == address;
    if (!inTurn) {
        m_outOfTurn = std::make_unique<Entry>(address);
    }
    Entry& entry = inTurn ? *m_list[m_next] : *m_outOfTurn;
    m_fetch.resumeHeld();
    for (;;) {
        // pump starts nothing once stopped, so an entry still waiting has to be completed here or
        // the loop would not end.
        if (m_stopped && entry.state == Entry::State::Waiting) {
            entry.page = stoppedPage();
            entry.state = Entry::State::Arrived;
        }
        pump();
        if (entry.state == Entry::State::Arrived) {
            return entry;
        }
        m_effects.yieldToEvents();
    }
}

QString Prefetch::FetchPage(const QString& address)
{
    Entry& entry = awaitTurn(address);
    // The page is moved out and its bytes given back before resumeHeld and pump, which measure the
    // room. Nothing may use entry after the reset below, which destroys it.
    const FetchedPage page = std::move(entry.page);
    entry.page = FetchedPage{};
    entry.state = Entry::State::Taken;
    m_heldBytes -= page.heldBytes();
    if (&entry == m_outOfTurn.get()) {
        m_outOfTurn.reset();
    } else {
        ++m_next;
    }
    m_fetch.resumeHeld(); // the room freed, and the page asked for next may wait
    pump();
    return handOut(page);
}

QString Prefetch::handOut(const FetchedPage& page)
{
    if (!page.connectError.isEmpty()) {
        m_effects.showMessage(page.connectError, QStringLiteral("Quorvane"), MessageButtons::Ok);
    }
    if (!page.statusText.isEmpty()) {
        m_effects.setStatusText(page.statusText);
        m_effects.repaintStatusBar();
    }
    // Stored before the rethrow, so a caller that catches the failure can still ask for the
    // reason, the result and the reach failure of this page.
    m_lastUncheckedReason = page.uncheckedReason;
    m_lastResult = page.result;
    m_lastReachFailure = page.reachFailure;
    if (page.failure) {
        std::rethrow_exception(page.failure);
    }
    return page.text;
}

} // namespace qv
