#pragma once

#include "core/PageHistorySummary.h"
#include "core/UncheckedPage.h"

#include <QByteArray>
#include <QStringList>

namespace qv {

class MainForm;
class PageListings;

// How the search behind the exported results went.
struct SearchOutcome
{
    UncheckedPages unchecked;
    QStringList warnings; // one plain-text line each
    int exitStatus = 0;
    // Which sources listed each page, after a search on the modern web: each
    // page then carries "sources". nullptr (the classic web) leaves it out.
    const PageListings* listings = nullptr;
    // False when the run checked no page: the groups are then empty, not
    // the results of a search.
    bool searched = true;
    PageHistories histories; // where the timeline knows the page
    QString report; // the path of the HTML report
};

// The four result groups as one JSON document, UTF-8; its fields are
// described in docs/results-json.md.
QByteArray resultsJson(const MainForm& form, const SearchOutcome& outcome);

// The four result groups as CSV, UTF-8: a header row, then one row a page
// (group, keyword, address, excerpt), every field quoted. A field that a
// spreadsheet would take for a formula gets a leading "'".
QByteArray resultsCsv(const MainForm& form);

// One CSV field, quoted, its quotes doubled, guarded against formulas.
QByteArray csvField(const QString& text);

} // namespace qv
