#pragma once

#include <QString>

namespace qv {

class FailureRule;
class MainForm;
class ResultsDatabase;
class ResultsReport;

// Sorts each verified page into New This Time, Still There, Gone or
// Returned against the history, changes the history to match, and adds the
// page to its result list, twin list and report block. Every step runs under
// verification's failure rule.
class SessionComparison
{
public:
    SessionComparison(MainForm& form, ResultsDatabase& database, ResultsReport& report, FailureRule& rule);

    // The entry that heads a keyword's group in each result list.
    static QString groupHeader(const QString& keyword);

    // At a keyword line: the group header entries, then the absence walk
    // unless `walk` is false (no engine answered the keyword's pass).
    void keywordLineSteps(const QString& keyword, bool walk = true);

    void confirmed(const QString& keyword, const QString& address, const QString& excerpt);
    // Returns true when the page deserves a second attempt (its text was ""
    // on the first one).
    bool notConfirmed(const QString& keyword, const QString& address, bool pageEmpty, bool firstAttempt);
    void failedFetch(const QString& keyword, const QString& address);

private:
    void absenceWalk(const QString& keyword);
    bool inCurrent(const QString& address);
    bool inGone(const QString& address);
    bool listed(const QString& address) const;
    void moveToGone(const QString& keyword, const QString& address, const QString& note);

    MainForm& m_form;
    ResultsDatabase& m_database;
    ResultsReport& m_report;
    FailureRule& m_rule;
};

} // namespace qv
