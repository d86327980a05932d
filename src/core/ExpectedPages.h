#pragma once

#include "core/PageSource.h"

namespace qv {

// Tells the web which pages are fetched next for as long as it lives.
class ExpectedPages
{
public:
    ExpectedPages(PageSource& web, const QStringList& addresses) : m_web(web)
    {
        m_web.expectPages(addresses);
    }
    ~ExpectedPages() { m_web.expectPages({}); }
    ExpectedPages(const ExpectedPages&) = delete;
    ExpectedPages& operator=(const ExpectedPages&) = delete;

private:
    PageSource& m_web;
};

} // namespace qv
