#pragma once

#include "core/PageSource.h"
#include "web/AsyncPageFetch.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv {

class WindowEffects;

// Serves the pages of a list of addresses in its order while fetching up to
// a number of them at once ahead of the one asked for. FetchPage hands out
// each page as the one-at-a-time fetch would leave it (its text, its
// unchecked reason, its failure, its fetch status), waiting through the
// effects' yield for the one asked for. An address asked for out of turn (a
// second attempt at a page, say) is fetched at that moment. At most
// PerHostConnections fetches are open to one server (by its host key, however
// the addresses spell it), redirect hops included where the fetch follows
// them itself. The pages held ahead and the bodies in flight
// (with what their decoding takes) are kept within a bound of memory: a fetch
// ahead starts only while they are below it, and one that can wait (the
// modern fetch) keeps no more of its body past it until its turn or room
// comes. Each page of a list is fetched once.
class Prefetch : public PageSource
{
public:
    static constexpr int PerHostConnections = 2;
    static constexpr qsizetype DefaultHeldBytes = qsizetype(256) << 20;
    // How far past the page asked for a fetch may start, in connections.
    static constexpr int LookaheadPerConnection = 8;
    // What a byte in flight may take once its page is decoded beside it.
    static constexpr qsizetype DecodingFactor = 3;

    Prefetch(AsyncPageFetch& fetch, WindowEffects& effects, int connections,
             qsizetype heldBytesBound = DefaultHeldBytes);
    ~Prefetch() override;
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

    // The addresses asked for next, in order. Replaces the last list; what
    // was fetched for it and not asked for is let go. An empty list ends it.
    void expectPages(const QStringList& addresses) override;
    QString FetchPage(const QString& address) override;
    QString uncheckedReason() const override { return m_lastUncheckedReason; }
    ReachFailure reachFailure() const override { return m_lastReachFailure; }
    // What the fetch of the page handed out last came to, without its text.
    const FetchResult& lastResult() const { return m_lastResult; }
    SharedExchange lastExchange() const override { return m_lastResult.exchange; }

    // Cancels every open fetch at once: the page waited for comes out
    // unchecked, "stopped", and nothing starts until the next list.
    void stop();

    int openFetches() const { return static_cast<int>(m_open.size()); }
    qsizetype heldBytes() const { return m_heldBytes; }

private:
    struct Entry;

    void pump();
    bool mayStart(const Entry& entry) const;
    bool roomAhead() const;
    bool isAskedFor(const QString& address) const;
    bool moveToHop(const QString& address, const QString& hopTarget);
    void startFetch(Entry& entry);
    void arrived(quint64 ticket, const FetchedPage& page);
    Entry& awaitTurn(const QString& address);
    QString handOut(const FetchedPage& page);
    void letGoOfList();

    AsyncPageFetch& m_fetch;
    WindowEffects& m_effects;
    const int m_connections;
    const qsizetype m_heldBytesBound;
    std::vector<std::unique_ptr<Entry>> m_list;
    std::unique_ptr<Entry> m_outOfTurn;
    size_t m_next = 0; // the entry of m_list asked for next
    struct OpenFetch
    {
        Entry* entry; // nullptr once let go
        QString host;
    };
    QHash<quint64, OpenFetch> m_open;
    QHash<QString, int> m_openPerHost;
    quint64 m_lastTicket = 0;
    qsizetype m_heldBytes = 0;
    bool m_stopped = false;
    QString m_lastUncheckedReason;
    FetchResult m_lastResult;
    ReachFailure m_lastReachFailure = ReachFailure::None;
    std::shared_ptr<bool> m_alive;
};

} // namespace qv
