#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

namespace qv {

// What the timeline says of one page, for the report and the exported results.
struct PageHistorySummary
{
    QString recordId;    // the WARC-Record-ID of its latest kept copy, "" when none
    QDateTime firstSeen; // UTC; invalid when it was never there
    int timesGone = 0;   // how often it went after being there
    int timesReturned = 0;
};

// By page address.
using PageHistories = QHash<QString, PageHistorySummary>;

} // namespace qv
