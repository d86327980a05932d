#pragma once

#include <QString>

namespace qv {

// Where the harvesters and verification get pages from: the page fetcher in
// the program, anything that serves pages in a test.
class PageSource
{
public:
    virtual ~PageSource() = default;
    // The page as it arrived, "" when nothing arrived. May throw a StepFailure.
    virtual QString FetchPage(const QString& address) = 0;
};

} // namespace qv
