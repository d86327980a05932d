/*
 * Decides what a checked page means against the stored history, then carries the result into the
 * history, the form's lists, the report and the outcome sink. The per-page methods open a
 * PageCommit, read both tables through lookUp, choose a case from the two answers and change the
 * history through store; leaving the method commits or rolls back. Failures are noted in
 * m_failures and rethrown inside m_rule.step, so the rule sees them too. Each case ends with tell,
 * while the page's commit is still open.
 */
#include "verify/SessionComparison.h"

#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/ResultGroups.h"
#include "report/ResultsReport.h"
#include "store/ResultsDatabase.h"
#include "verify/HistoryFailures.h"

#include <algorithm>

namespace qv {

namespace {

const QString TmRemoved = QStringLiteral("TM Removed from site");
const QString WordRemoved = QStringLiteral("Word Removed from site");

} // namespace

// The lookups and changes of one page share one commit, made as the page's
// comparison ends, before verification goes on to fetch anything. A page
// whose changes could not all be made is rolled back whole, so that the
// history never holds half of them; a commit that fails is a failed step.
class SessionComparison::PageCommit
{
public:
    // Has to exist before the page's lookUp, so that reads and changes fall into the same commit.
    PageCommit(SessionComparison& comparison, const QString& address)
        : m_comparison(comparison), m_commit(comparison.m_database), m_address(address)
    {}
    ~PageCommit()
    {
        if (m_failed) {
            m_commit.rollBack();
            return;
        }
        // The step must not let the failure out: destructors are noexcept by default, and an
        // exception leaving this one would end the program.
        m_comparison.m_rule.step([&] {
            try {
                m_commit.commit();
            } catch (const StepFailure& failure) {
                m_comparison.m_failures.unstored(m_address, failure.description());
                throw;
            }
        });
    }
    PageCommit(const PageCommit&) = delete;
    PageCommit& operator=(const PageCommit&) = delete;

    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }

private:
    SessionComparison& m_comparison;
    ResultsDatabase::OneCommit m_commit;
    const QString m_address;
    bool m_failed = false;
};

// Both flags are read once, here. With a write-protected database m_readable is true and
// m_writable false: pages are still looked up, sorted and reported, but store changes nothing.
SessionComparison::SessionComparison(MainForm& form, ResultsDatabase& database, ResultsReport& report,
                                     FailureRule& rule, HistoryFailures& failures)
    : m_form(form), m_database(database), m_report(report), m_rule(rule), m_failures(failures),
      m_readable(database.isOpen()), m_writable(database.isOpen() && !database.isReadOnly())
{}

void SessionComparison::keywordLineSteps(const QString& keyword, bool walk)
{
    const QString header = keywordHeaderEntry(keyword);
    // Each group gets the header in its page list and the keyword in its twin list, so that equal
    // positions in the two lists keep belonging together.
    for (const ResultGroupInfo& group : resultGroups()) {
        m_rule.step([&] { (m_form.*group.pages).append(header); });
    }
    for (const ResultGroupInfo& group : resultGroups()) {
        m_rule.step([&] { (m_form.*group.texts).append(keyword); });
    }
    // The walk only changes the history and shows nothing.
    if (walk && m_writable) {
        absenceWalk(keyword);
    }
}

// A stored page of this keyword that the search no longer returned at all
// leaves Current silently. The walk ends when it cannot read on.
void SessionComparison::absenceWalk(const QString& keyword)
{
    m_rule.step([&] {
        try {
            m_database.KeywordRecords(Table::Current, keyword, [&](const Record& record) {
                // The whole results list is searched, so a page listed under another keyword stays
                // in Current as well.
                if (m_form.results.contains(record.URL)) {
                    return;
                }
                PageCommit commit(*this, record.URL);
                store(commit, record.URL, [&] {
                    m_database.DeleteRecord(Field::URL, record.URL, Table::Current);
                    if (!m_database.RecordExists(Field::URL, record.URL, Table::Gone)) {
                        m_database.AddRecord(Table::Gone, {record.URL, keyword, std::nullopt});
                    }
                });
                tell(keyword, record.URL, PageVerdict::Gone, QStringLiteral("no longer listed"), false);
            });
        } catch (const StepFailure& failure) {
            m_failures.walkCut(keyword, failure.description());
            throw;
        }
    });
}

// Without a database there is no history: no page is in it.
std::optional<SessionComparison::PageHistory> SessionComparison::lookUp(const QString& address)
{
    if (!m_readable) {
        return PageHistory{};
    }
    // Stays empty when either lookup fails. Callers must keep that apart from a PageHistory with
    // both flags false, which means the page is unknown and makes a confirmed page New.
    std::optional<PageHistory> history;
    m_rule.step([&] {
        try {
            history = PageHistory{m_database.RecordExists(Field::URL, address, Table::Current),
                                  m_database.RecordExists(Field::URL, address, Table::Gone)};
        } catch (const StepFailure& failure) {
            m_failures.unread(address, failure.description());
            throw;
        }
    });
    return history;
}

// One change of the history, made whole or, when a part fails, not at all.
template <typename Change>
void SessionComparison::store(PageCommit& commit, const QString& address, Change&& change)
{
    if (!m_writable || commit.failed()) {
        return;
    }
    m_rule.step([&] {
        try {
            change();
        } catch (const StepFailure& failure) {
            // Without this mark the destructor would commit half a change: for a returning page,
            // the delete from Gone could succeed and the insert into Current fail, leaving it in
            // neither table.
            commit.fail();
            m_failures.unstored(address, failure.description());
            throw;
        }
    });
}

bool SessionComparison::listed(const QString& address) const
{
    return std::any_of(resultGroups().begin(), resultGroups().end(),
                       [&](const ResultGroupInfo& group) { return (m_form.*group.pages).contains(address); });
}

void SessionComparison::confirmed(const QString& keyword, const QString& address, const QString& excerpt)
{
    // An address already in a group's list, for instance from another keyword, keeps that place
    // and is not sorted again.
    if (listed(address)) {
        return;
    }
    PageCommit commit(*this, address);
    const std::optional<PageHistory> history = lookUp(address);
    if (!history) {
        // The history is unknown, so the page enters no list and no report block; the commit
        // closes with nothing to store.
        return;
    }
    // Into the group's list, its twin list and its report block.
    auto sortInto = [&](ResultGroup group) {
        const ResultGroupInfo& info = resultGroup(group);
        m_rule.step([&] { (m_form.*info.pages).append(address); });
        m_rule.step([&] { (m_form.*info.texts).append(excerpt); });
    };
    auto reportRow = [&](ResultGroup group) {
        m_rule.step([&] { m_report.appendEntryRow(group, address, excerpt); });
    };

    // A page held in both tables counts as Still There; only one held in Gone alone counts as
    // Returned.
    if (!history->inCurrent && !history->inGone) {
        sortInto(ResultGroup::New);
        store(commit, address, [&] {
            m_database.AddRecord(Table::Current, {address, keyword, std::nullopt});
        });
        reportRow(ResultGroup::New);
        tell(keyword, address, PageVerdict::New, excerpt);
    } else if (history->inCurrent) {
        // The record keeps the keyword it was stored with.
        sortInto(ResultGroup::Current);
        reportRow(ResultGroup::Current);
        tell(keyword, address, PageVerdict::StillThere, excerpt);
    } else {
        sortInto(ResultGroup::Returned);
        store(commit, address, [&] {
            m_database.DeleteRecord(Field::URL, address, Table::Gone);
            m_database.AddRecord(Table::Current, {address, keyword, std::nullopt});
        });
        reportRow(ResultGroup::Returned);
        tell(keyword, address, PageVerdict::Returned, excerpt);
    }
}

bool SessionComparison::notConfirmed(const QString& keyword, const QString& address, bool pageEmpty,
                                     bool firstAttempt)
{
    // Only an empty text on the first attempt asks for another: an empty second attempt, or a
    // first one with text but no keyword, gives false.
    const bool retry = pageEmpty && firstAttempt;
    PageCommit commit(*this, address);
    const std::optional<PageHistory> history = lookUp(address);
    if (!history) {
        return retry;
    }
    // On a retry a page in Current is left alone until the second attempt decides. A listed page
    // is not moved, since another keyword may have confirmed it.
    if (history->inCurrent && !listed(address)) {
        if (retry) {
            return true;
        }
        moveToGone(commit, keyword, address, TmRemoved);
    } else if (history->inGone) {
        // Counted again for every attempt that fetched the page without the keyword.
        store(commit, address, [&] { m_database.IncrementChecks(Field::URL, address, Table::Gone); });
        if (!retry) {
            // Still gone: the report shows nothing of it, the timeline notes the search.
            tell(keyword, address, PageVerdict::Gone, QStringLiteral("still gone"), false);
        }
    }
    return retry;
}

void SessionComparison::failedFetch(const QString& keyword, const QString& address)
{
    if (listed(address)) {
        return;
    }
    PageCommit commit(*this, address);
    const std::optional<PageHistory> history = lookUp(address);
    // Only a page in Current moves. One in Gone keeps its record unchanged, and an unknown one
    // leaves no entry.
    if (history && history->inCurrent) {
        moveToGone(commit, keyword, address, WordRemoved);
    }
}

void SessionComparison::moveToGone(PageCommit& commit, const QString& keyword, const QString& address,
                                   const QString& note)
{
    store(commit, address, [&] {
        m_database.DeleteRecord(Field::URL, address, Table::Current);
        m_database.AddRecord(Table::Gone, {address, keyword, 1});
    });
    // These entries are made whatever became of the store, so the page is shown as gone even when
    // the database is write-protected.
    const ResultGroupInfo& gone = resultGroup(ResultGroup::Removed);
    m_rule.step([&] { (m_form.*gone.pages).append(address); });
    m_rule.step([&] { (m_form.*gone.texts).append(note); });
    m_rule.step([&] { m_report.appendEntryRow(ResultGroup::Removed, address, note); });
    tell(keyword, address, PageVerdict::Gone, note);
}

void SessionComparison::tell(const QString& keyword, const QString& address, PageVerdict verdict,
                             const QString& text, bool reported)
{
    if (!m_outcomes) {
        return;
    }
    // The text lands in one field only: in reason for a Gone page, in excerpt for the other
    // verdicts.
    PageOutcome outcome{address, keyword, verdict, {}, {}};
    (verdict == PageVerdict::Gone ? outcome.reason : outcome.excerpt) = text;
    m_outcomes->pageChecked(outcome);
    if (!reported) {
        return;
    }
    // Asked after pageChecked, so the sink has already been told this outcome. Callers append the
    // entry row first, which puts the timeline row after it.
    if (const std::optional<PageHistorySummary> history = m_outcomes->historyOf(address)) {
        m_rule.step([&] { m_report.appendTimelineRow(address, *history); });
    }
}

} // namespace qv
