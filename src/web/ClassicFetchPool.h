#pragma once

#include "web/AsyncPageFetch.h"

#include <QObject>
#include <memory>
#include <vector>

namespace qv {

class ClassicConnection;
class ClassicFetchPlanner;

// Classic fetches side by side, one ClassicConnection each, made as they are
// needed and kept for later fetches. Each fetch is planned when it starts,
// through the planner the one-at-a-time fetcher uses.
class ClassicFetchPool : public AsyncPageFetch
{
public:
    explicit ClassicFetchPool(ClassicFetchPlanner& planner);
    ~ClassicFetchPool() override;

    void start(const QString& address, Completion completion) override;
    void cancelAll() override;
    qsizetype bytesInFlight() const override;
    int openFetchCount() const;

private:
    struct Slot;

    Slot& idleSlot();
    void finish(Slot& slot);
    void completeSoon(const FetchedPage& page, Completion completion);

    ClassicFetchPlanner& m_planner;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QObject m_anchor; // owns the queued completions
};

} // namespace qv
