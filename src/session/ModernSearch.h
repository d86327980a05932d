#pragma once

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
    QStringList problems; // each message once, in the order first met

    void noteProblem(const QString& message)
    {
        if (!message.isEmpty() && !problems.contains(message)) {
            problems << message;
        }
    }
};

} // namespace qv
