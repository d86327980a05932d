/*
 * Runs one verification pass over the form's result list and closes the report after a full run, a
 * stop or a lack of memory. A keyword line sets m_keyword, and the plain entries after it are
 * fetched and searched for that keyword until the next line replaces it. A page goes to
 * m_comparison as confirmed, not confirmed or failed, or is noted as unchecked, which leaves the
 * history alone. The count of entries is taken once at the start, and a stop is noticed between
 * entries, not within one.
 */
#include "verify/Verification.h"

#include "core/Context.h"
#include "core/ExpectedPages.h"
#include "core/FailureRule.h"
#include "core/MainForm.h"
#include "core/PageOutcomes.h"
#include "core/PageSource.h"
#include "core/StepFailure.h"
#include "core/TextSearch.h"
#include "core/WindowEffects.h"
#include "markup/Markup.h"
#include "report/ResultsReport.h"
#include "verify/Excerpt.h"
#include "verify/HistoryFailures.h"
#include "verify/SessionComparison.h"

#include <new>

namespace qv {

namespace {

class VerificationPass
{
public:
    VerificationPass(Context& context, ResultsDatabase& database, ResultsReport& report,
                     HistoryFailures& failures, UncheckedPages* unchecked)
        : m_context(context), m_form(context.form), m_report(report), m_unchecked(unchecked),
          m_rule(FailureRule::Verification, context.pause),
          m_comparison(context.form, database, report, m_rule, failures)
    {
        m_comparison.setOutcomeSink(context.outcomes);
    }

    void run()
    {
        // A stop pressed while the links were still gathered (the last
        // pass's crawl and newsgroup query have no stop test of their own)
        // ends the pass before it begins: the report of the last search
        // that got this far stays as it was.
        if (stopRequested()) {
            return;
        }
        m_report.open(m_rule);
        m_rule.step([&] { m_form.ProgressBar.setValue(0.0f); });
        const int count = m_form.results.count();
        // Keyword lines and excluded entries count too, since every entry handled advances the
        // bar: 8 entries give 12.5 each. For an empty list share throws inside the step and
        // m_entryStep stays 0.
        m_rule.step([&] { m_entryStep = share(count); });

        try {
            // Needs a name: it lives until the try block is left, while a temporary would be gone
            // before the first fetch.
            const ExpectedPages expected(m_context.web, pageAddresses(count));
            verifyEntries(count);
        } catch (const std::bad_alloc&) {
            m_report.end(m_rule); // the report holds what was verified
            throw;
        }
        m_report.end(m_rule);
    }

private:
    void verifyEntries(int count)
    {
        for (int index = 0; index < count; ++index) {
            if (stopRequested()) {
                return;
            }
            if (index >= m_form.results.count()) {
                break; // the list was emptied meanwhile: nothing is left to verify
            }
            handleEntry(index);
            advanceProgress();
        }
    }

    // The entries handleEntry fetches, in list order.
    QStringList pageAddresses(int count) const
    {
        QStringList addresses;
        for (int index = 0; index < count; ++index) {
            const QString address = m_form.results.at(index);
            // Must match the choice made in handleEntry, or the addresses given to ExpectedPages
            // and the fetched ones would differ.
            if (m_form.results.kindAt(index) == EntryKind::Plain && !isExcluded(address)) {
                addresses << address;
            }
        }
        return addresses;
    }

    bool isExcluded(const QString& address) const
    {
        for (const QString& site : m_form.excluded.entries()) {
            // An empty entry (a gap in the stored list) names no site.
            if (!site.isEmpty() && containsText(address, site)) {
                return true;
            }
        }
        return false;
    }

    bool stopRequested()
    {
        return m_rule.test([&] { return m_form.killProg.value() == 1; });
    }

    static double share(int count)
    {
        // A floating-point division by zero throws no C++ exception, so the failure is raised here
        // for the rule to see.
        if (count == 0) {
            throw StepFailure(FailureKind::DivisionByZero, QStringLiteral("Division by zero"));
        }
        return 100.0 / count;
    }

    void handleEntry(int index)
    {
        m_rule.step([&] { m_form.results.select(index); });
        bool excludedMark = false;
        QString address;
        m_rule.lowerFailureFlag();
        m_rule.step([&] { address = m_form.results.at(index); });
        m_rule.step([&] { excludedMark = isExcluded(address); });

        // The search marks the keyword lines it writes; every other entry is
        // a page, whatever its text holds.
        EntryKind kind = EntryKind::KeywordLine;
        m_rule.step([&] { kind = m_form.results.kindAt(index); });
        if (kind != EntryKind::Plain) {
            m_keyword = address;
            // A marked line of another kind gets its headers but no absence walk.
            m_comparison.keywordLineSteps(m_keyword, kind == EntryKind::KeywordLine);
            m_report.keywordSteps(m_rule, m_keyword);
        } else if (!excludedMark) {
            verifyPage(address);
        }
    }

    void verifyPage(const QString& address)
    {
        bool firstAttempt = true;
        for (;;) {
            QString pageText;
            // Lowered for each attempt, so that an earlier failure is not taken for a failed fetch
            // below.
            m_rule.lowerFailureFlag();
            m_rule.step([&] {
                m_context.effects.setProgressLabel(QStringLiteral("Scanning for ") + m_keyword +
                                                   QStringLiteral(" in ") + address);
            });
            m_rule.step([&] {
                const QString page = m_context.web.FetchPage(address);
                // The excerpt is cut from this same text. With the tags stripped, a keyword that
                // stands only inside a tag is not found.
                pageText = m_form.IgnoreLinks.value() == 1 ? StripTags(page) : page;
            });
            if (m_rule.failureFlag()) {
                m_comparison.failedFetch(m_keyword, address);
                return;
            }
            // Asked before the text is searched: otherwise an unchecked page without the keyword
            // could be moved to Gone.
            const QString uncheckedReason = m_context.web.uncheckedReason();
            if (!uncheckedReason.isEmpty()) {
                noteUnchecked(address, uncheckedReason);
                return;
            }
            // Positions start at 1, and 0 means not found. A match at 100 in a long text gives an
            // excerpt of positions 10 to 189, at most 180 units.
            const qsizetype match = positionOf(pageText, m_keyword);
            if (match != 0) {
                m_comparison.confirmed(m_keyword, address, cutExcerpt(pageText, match));
                return;
            }
            const bool again =
                m_comparison.notConfirmed(m_keyword, address, pageText.isEmpty(), firstAttempt);
            // At most two rounds: notConfirmed asks for a retry only on the first.
            if (!again || !firstAttempt) {
                return;
            }
            firstAttempt = false;
        }
    }

    // Neither Still There nor Gone: the record stays as it was.
    void noteUnchecked(const QString& address, const QString& reason)
    {
        m_rule.step([&] { m_report.appendUncheckedRow(address, m_keyword, reason); });
        if (m_unchecked) {
            m_rule.step([&] { m_unchecked->append(UncheckedPage{address, m_keyword, reason}); });
        }
        if (m_context.outcomes) {
            m_context.outcomes->pageChecked(
                PageOutcome{address, m_keyword, PageVerdict::Unchecked, {}, reason});
        }
    }

    void advanceProgress()
    {
        m_rule.step([&] {
            m_form.ProgressBar.setValue(static_cast<float>(double(m_form.ProgressBar.value()) + m_entryStep));
        });
        // Undoes the select made in handleEntry.
        m_form.results.clearSelection();
        m_context.effects.repaintList(m_form.results);
    }

    Context& m_context;
    MainForm& m_form;
    ResultsReport& m_report;
    UncheckedPages* m_unchecked;
    // Declared before m_comparison, which is given a reference to it: members are built in this
    // order and destroyed in reverse.
    FailureRule m_rule;
    SessionComparison m_comparison;
    double m_entryStep = 0.0;
    QString m_keyword;
};

} // namespace

bool VerifyResults(Context& context, ResultsDatabase& database, ResultsReport& report,
                   HistoryFailures& failures, UncheckedPages* unchecked)
{
    // Cleared first, so that afterwards it holds the failures of this search alone.
    failures.clear();
    VerificationPass(context, database, report, failures, unchecked).run();
    // The result is false for a finished pass and a stopped one alike.
    return false;
}

} // namespace qv
