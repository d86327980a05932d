#include "verify/SessionComparison.h"

#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/ResultGroups.h"
#include "report/ResultsReport.h"
#include "store/ResultsDatabase.h"

namespace qv {

namespace {

const QString TmRemoved = QStringLiteral("TM Removed from site");
const QString WordRemoved = QStringLiteral("Word Removed from site");

// The lookups and changes of one page share one commit, made as the page's
// comparison ends, before verification goes on to fetch anything; a commit
// that fails is a failed step.
class PageCommit
{
public:
    PageCommit(ResultsDatabase& database, FailureRule& rule) : m_commit(database), m_rule(rule) {}
    ~PageCommit()
    {
        m_rule.step([&] { m_commit.commit(); });
    }
    PageCommit(const PageCommit&) = delete;
    PageCommit& operator=(const PageCommit&) = delete;

private:
    ResultsDatabase::OneCommit m_commit;
    FailureRule& m_rule;
};

} // namespace

SessionComparison::SessionComparison(MainForm& form, ResultsDatabase& database, ResultsReport& report,
                                     FailureRule& rule)
    : m_form(form), m_database(database), m_report(report), m_rule(rule)
{}

QString SessionComparison::groupHeader(const QString& keyword)
{
    return keywordHeaderEntry(keyword);
}

void SessionComparison::keywordLineSteps(const QString& keyword, bool walk)
{
    const QString header = groupHeader(keyword);
    for (ListModel* list :
         {&m_form.listNew, &m_form.listCurrent, &m_form.listRemoved, &m_form.listReturned}) {
        m_rule.step([&] { list->append(header); });
    }
    for (ListModel* twin :
         {&m_form.listNewText, &m_form.listCurrentText, &m_form.listRemovedText, &m_form.listReturnedText}) {
        m_rule.step([&] { twin->append(keyword); });
    }
    if (walk) {
        absenceWalk(keyword);
    }
}

// A stored page of this keyword that the search no longer returned at all
// leaves Current silently. The walk ends at its first failing step.
void SessionComparison::absenceWalk(const QString& keyword)
{
    m_rule.step([&] {
        m_database.KeywordRecords(Table::Current, keyword, [&](const Record& record) {
            if (m_form.results.contains(record.URL)) {
                return;
            }
            const PageCommit commit(m_database, m_rule);
            m_database.DeleteRecord(Field::URL, record.URL, Table::Current);
            if (!m_database.RecordExists(Field::URL, record.URL, Table::Gone)) {
                m_database.AddRecord(Table::Gone, {record.URL, keyword, std::nullopt});
            }
        });
    });
}

bool SessionComparison::inCurrent(const QString& address)
{
    return m_database.RecordExists(Field::URL, address, Table::Current);
}

bool SessionComparison::inGone(const QString& address)
{
    return m_database.RecordExists(Field::URL, address, Table::Gone);
}

bool SessionComparison::listed(const QString& address) const
{
    return m_form.listNew.contains(address) || m_form.listCurrent.contains(address) ||
           m_form.listRemoved.contains(address) || m_form.listReturned.contains(address);
}

void SessionComparison::confirmed(const QString& keyword, const QString& address, const QString& excerpt)
{
    const PageCommit commit(m_database, m_rule);
    auto list = [&](ListModel& pages, ListModel& twins) {
        m_rule.step([&] { pages.append(address); });
        m_rule.step([&] { twins.append(excerpt); });
    };
    auto reportRow = [&](ResultGroup group) {
        m_rule.step([&] { m_report.appendEntryRow(group, address, excerpt); });
    };

    if (m_rule.test([&] { return !inCurrent(address) && !inGone(address) && !listed(address); })) {
        list(m_form.listNew, m_form.listNewText);
        m_rule.step([&] { m_database.AddRecord(Table::Current, {address, keyword, std::nullopt}); });
        reportRow(ResultGroup::New);
    } else if (m_rule.test([&] { return inCurrent(address) && !listed(address); })) {
        // The record keeps the keyword it was stored with.
        list(m_form.listCurrent, m_form.listCurrentText);
        reportRow(ResultGroup::Current);
    } else if (m_rule.test([&] { return inGone(address) && !listed(address); })) {
        list(m_form.listReturned, m_form.listReturnedText);
        m_rule.step([&] { m_database.DeleteRecord(Field::URL, address, Table::Gone); });
        m_rule.step([&] { m_database.AddRecord(Table::Current, {address, keyword, std::nullopt}); });
        reportRow(ResultGroup::Returned);
    }
}

bool SessionComparison::notConfirmed(const QString& keyword, const QString& address, bool pageEmpty,
                                     bool firstAttempt)
{
    const PageCommit commit(m_database, m_rule);
    const bool retry = pageEmpty && firstAttempt;
    if (m_rule.test([&] { return inCurrent(address) && !listed(address); })) {
        if (retry) {
            return true;
        }
        moveToGone(keyword, address, TmRemoved);
    } else if (m_rule.test([&] { return inGone(address); })) {
        // Counted again for every attempt that fetched the page without the keyword.
        m_rule.step([&] { m_database.IncrementChecks(Field::URL, address, Table::Gone); });
    }
    return retry;
}

void SessionComparison::failedFetch(const QString& keyword, const QString& address)
{
    const PageCommit commit(m_database, m_rule);
    if (m_rule.test([&] { return inCurrent(address) && !listed(address); })) {
        moveToGone(keyword, address, WordRemoved);
    }
}

void SessionComparison::moveToGone(const QString& keyword, const QString& address, const QString& note)
{
    m_rule.step([&] { m_database.DeleteRecord(Field::URL, address, Table::Current); });
    m_rule.step([&] { m_database.AddRecord(Table::Gone, {address, keyword, 1}); });
    m_rule.step([&] { m_form.listRemoved.append(address); });
    m_rule.step([&] { m_form.listRemovedText.append(note); });
    m_rule.step([&] { m_report.appendEntryRow(ResultGroup::Removed, address, note); });
}

} // namespace qv
