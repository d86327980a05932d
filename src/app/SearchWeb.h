#pragma once

#include "core/PageSource.h"

namespace qv {

// The web a search fetches through: the page fetcher on the classic web,
// the modern page source when one is given, and the prefetch, when one is
// given, for the pages expected.
class SearchWeb : public PageSource
{
public:
    explicit SearchWeb(PageSource& classic) : m_classic(classic) {}

    // nullptr for the classic web. Not owned.
    void useModern(PageSource* modern) { m_modern = modern; }
    bool isModern() const { return m_modern != nullptr; }

    // The source that fetches expected pages ahead over several
    // connections; nullptr for one at a time. Not owned.
    void usePrefetch(PageSource* prefetch)
    {
        m_prefetch = prefetch;
        m_prefetching = false;
    }

    void expectPages(const QStringList& addresses) override
    {
        if (m_prefetch) {
            m_prefetch->expectPages(addresses);
            m_prefetching = !addresses.isEmpty();
        }
    }

    bool fetchesAhead() const override { return m_prefetch != nullptr; }

    QString FetchPage(const QString& address) override
    {
        m_lastFromPrefetch = m_prefetching;
        if (m_prefetching) {
            return m_prefetch->FetchPage(address);
        }
        return m_modern ? m_modern->FetchPage(address) : m_classic.FetchPage(address);
    }
    QString uncheckedReason() const override
    {
        if (m_lastFromPrefetch) {
            return m_prefetch->uncheckedReason();
        }
        return m_modern ? m_modern->uncheckedReason() : QString();
    }
    SharedExchange lastExchange() const override
    {
        if (m_lastFromPrefetch) {
            return m_prefetch->lastExchange();
        }
        return m_modern ? m_modern->lastExchange() : SharedExchange();
    }

    ReachFailure reachFailure() const override
    {
        if (m_lastFromPrefetch) {
            return m_prefetch->reachFailure();
        }
        return m_modern ? m_modern->reachFailure() : m_classic.reachFailure();
    }

private:
    PageSource& m_classic;
    PageSource* m_modern = nullptr;
    PageSource* m_prefetch = nullptr;
    bool m_prefetching = false;
    bool m_lastFromPrefetch = false;
};

} // namespace qv
