#pragma once

#include "report/ResultsReport.h"

#include <QString>
#include <QStringList>

namespace qv {

// The fixed texts of the report and the rows built from outside input. Every
// text that comes from a page (an address, a keyword line) is written with
// its angle brackets escaped, so it cannot open markup in the report.

QString reportFirstLine();
QString spacerLine();
QString closingLine();

// The row a group's block starts with, e.g. "New This Time:".
QString groupHeadingRow(ResultGroup group);

// The row the block of pages that could not be checked starts with.
QString uncheckedHeadingRow();
QString timelineHeadingRow();

// The keyword's heading row, the keyword's "<" and ">" escaped.
QString keywordHeadingRow(const QString& keyword);

// The address as an unquoted link target: "<" and ">" escaped, every
// white-space character percent-encoded, so the address cannot end the link.
QString linkTarget(const QString& address);

// Appends the two rows of one page (its link, then its text) to a block.
void appendEntryRowTo(QString& block, const QString& address, const QString& text);

// Appends the row that names the sources that listed a page this time
// (escaped), or says that none did.
void appendListedByRowTo(QString& block, const QStringList& sources);

} // namespace qv
