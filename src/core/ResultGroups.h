#pragma once

#include "core/MainForm.h"

#include <QString>
#include <array>

namespace qv {

// The four groups a confirmed or vanished page is sorted into, in the order
// the window, the report and the summaries show them.
enum class ResultGroup
{
    New,
    Current,
    Removed,
    Returned
};

// Everything that names one result group: its title, the element lists that
// hold its pages and their texts, its excerpt box, its panel on the Results
// tab, and a short key for files that scripts read. Every place that goes through the groups reads this table.
struct ResultGroupInfo
{
    ResultGroup group;
    QString title;              // as the Results tab and the report show it: "New This Time"
    QString key;                // stable and lower case, for exported files: "new"
    ListModel MainForm::*pages; // the addresses, with a header entry at each keyword
    ListModel MainForm::*texts; // the twin list: each address's excerpt, the keyword at a header
    TextValue MainForm::*excerpt;
    QString panelName;    // the Results tab's panel: "boxNew"
    QString excerptName;  // the panel's excerpt box: "textNew"
};

// The entry that heads a keyword's pages in each result list: "**** keyword:".
// Its twin entry is the keyword itself.
QString keywordHeaderEntry(const QString& keyword);
// Whether a list entry, beside its twin, is such a header rather than a page.
bool isKeywordHeader(const QString& entry, const QString& twin);

// The four groups, in their order.
const std::array<ResultGroupInfo, 4>& resultGroups();
const ResultGroupInfo& resultGroup(ResultGroup group);

} // namespace qv
