#pragma once

#include "core/PageSource.h"

namespace qv {

// The web a search fetches through: the page fetcher on the classic web,
// the modern page source when one is given.
class SearchWeb : public PageSource
{
public:
    explicit SearchWeb(PageSource& classic) : m_classic(classic) {}

    // nullptr for the classic web. Not owned.
    void useModern(PageSource* modern) { m_modern = modern; }
    bool isModern() const { return m_modern != nullptr; }

    QString FetchPage(const QString& address) override
    {
        return m_modern ? m_modern->FetchPage(address) : m_classic.FetchPage(address);
    }
    QString uncheckedReason() const override { return m_modern ? m_modern->uncheckedReason() : QString(); }

private:
    PageSource& m_classic;
    PageSource* m_modern = nullptr;
};

} // namespace qv
