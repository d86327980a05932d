#pragma once

#include "core/PageListings.h"
#include "sources/SearchSource.h"
#include "sources/TrySource.h"

#include <QStringList>
#include <functional>

namespace qv {

// What a search on the modern web asks instead of the catalogue's engines:
// the sources turned on, in their order, and a fetch that tells the status
// each answer came with. The search notes why a source gave no answer.
struct ModernSearch
{
    SearchSources sources;
    SourceFetch fetch;
    // Tells `fetch` the addresses it is asked for next, in this order, so
    // that it may fetch them ahead; an empty list ends that. Unset when
    // the sources are fetched one at a time.
    std::function<void(const QStringList& addresses)> expectFetches;
    // The built-in source "Pages found before": the pages the history holds
    // as found for a keyword, asked after the sources; unset while it is
    // off. It may throw the history's StepFailure.
    std::function<QStringList(const QString& keyword)> pagesFoundBefore;
    PageListings listings; // which sources listed each page of the search
    QStringList problems;  // each message once, in the order first met

    void noteProblem(const QString& message)
    {
        if (!message.isEmpty() && !problems.contains(message)) {
            problems << message;
        }
    }
};

} // namespace qv
