#pragma once

#include "core/PageHistorySummary.h"
#include "core/ResultGroups.h"

#include <QString>
#include <array>

namespace qv {

class FailureRule;
class PageListings;

// The HTML report of one verification pass, written line by line while the
// pass runs: UTF-8 without byte-order mark, every line ended by CR LF. Every
// line is written as one step of the given failure rule, so a report that
// cannot be written costs each line its failure and nothing else. Only a
// regular file (or a link to one) is written: anything else at the place,
// such as a named pipe that nobody reads, is refused without waiting.
class ResultsReport
{
public:
    // $XDG_DATA_HOME/Quorvane/results.html (~/.local/share/... when unset).
    static QString defaultPath();
    // results.html in the folder, made absolute.
    static QString pathIn(const QString& folder);

    explicit ResultsReport(const QString& path = defaultPath());
    ~ResultsReport();

    QString path() const { return m_path; }

    // The sources that listed each page, for a search on the modern web: each
    // page's entry then says which of them listed it. nullptr (the classic
    // web) writes the entries without. Not owned.
    void setListings(const PageListings* listings) { m_listings = listings; }

    // Creates or empties the file (and its folder) and writes line 1.
    void open(FailureRule& rule);
    // At a keyword line: the four blocks, the spacer and the keyword's
    // heading; then each block starts again from its heading row.
    void keywordSteps(FailureRule& rule, const QString& keyword);
    // Adds a page's entry row to a block; writes nothing.
    void appendEntryRow(ResultGroup group, const QString& address, const QString& text);
    // Adds a page that could not be checked to the block of its own, which
    // end() writes after the four blocks when it holds any page.
    void appendUncheckedRow(const QString& address, const QString& keyword, const QString& reason);
    // Adds a page's first-seen date and how often it went and came back to
    // the timeline block, which end() writes last when it holds any page.
    void appendTimelineRow(const QString& address, const PageHistorySummary& history);
    // The four blocks, the pages that could not be checked, the timeline and "</table>";
    // closes the file.
    void end(FailureRule& rule);

    // Why the report of the last pass is incomplete (its first failed
    // write, in the system's words), "" when every line was written.
    QString writeProblem() const { return m_writeProblem; }

private:
    void writeLine(FailureRule& rule, const QString& line);
    void close();

    void appendListedBy(QString& block, const QString& keyword, const QString& address) const;

    QString m_path;
    const PageListings* m_listings = nullptr;
    QString m_keyword; // of the keyword line the entries stand under
    int m_fd = -1;
    QString m_openProblem; // why the file is not open, "" while it is
    std::array<QString, 4> m_blocks;
    QString m_uncheckedBlock;
    QString m_timelineBlock;
    QString m_writeProblem;
};

} // namespace qv
