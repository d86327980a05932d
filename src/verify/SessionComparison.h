#pragma once

#include "core/PageOutcomes.h"

#include <QString>
#include <optional>

namespace qv {

class FailureRule;
class HistoryFailures;
class MainForm;
class ResultsDatabase;
class ResultsReport;

// Sorts each verified page into New This Time, Still There, Gone or
// Returned against the history, changes the history to match, and adds the
// page to its result list, twin list and report block. Every step runs under
// verification's failure rule. A database that the run already said it
// cannot use (not open, or write-protected) is not asked what it cannot do:
// without one every confirmed page is new and nothing goes or returns. A
// lookup that fails leaves its page out of the result groups, and a page
// whose changes cannot all be stored keeps the history it had; both are
// noted in `failures`.
class SessionComparison
{
public:
    SessionComparison(MainForm& form, ResultsDatabase& database, ResultsReport& report, FailureRule& rule,
                      HistoryFailures& failures);

    // At a keyword line: the group header entries, then the absence walk
    // unless `walk` is false (no engine answered the keyword's pass).
    void keywordLineSteps(const QString& keyword, bool walk = true);

    void confirmed(const QString& keyword, const QString& address, const QString& excerpt);
    // Returns true when the page deserves a second attempt (its text was ""
    // on the first one).
    bool notConfirmed(const QString& keyword, const QString& address, bool pageEmpty, bool firstAttempt);
    void failedFetch(const QString& keyword, const QString& address);

    // Told of each page's outcome from now on; none when null.
    void setOutcomeSink(PageOutcomeSink* sink) { m_outcomes = sink; }

private:
    struct PageHistory
    {
        bool inCurrent = false;
        bool inGone = false;
    };
    class PageCommit;

    void absenceWalk(const QString& keyword);
    std::optional<PageHistory> lookUp(const QString& address);
    template <typename Change> void store(PageCommit& commit, const QString& address, Change&& change);
    bool listed(const QString& address) const;
    void moveToGone(PageCommit& commit, const QString& keyword, const QString& address, const QString& note);
    // `reported`: the page has a row in the report, and its history goes beside it.
    void tell(const QString& keyword, const QString& address, PageVerdict verdict, const QString& text = {},
              bool reported = true);

    MainForm& m_form;
    ResultsDatabase& m_database;
    ResultsReport& m_report;
    FailureRule& m_rule;
    HistoryFailures& m_failures;
    const bool m_readable;
    const bool m_writable;
    PageOutcomeSink* m_outcomes = nullptr;
};

} // namespace qv
