#pragma once

#include "store/PageTimeline.h"

#include <QList>
#include <QString>

namespace qv {

// The timeline of one page as lines of plain text, oldest first: the first
// and last time it was seen, then one line a search.
QString timelineText(const QString& address, const QList<TimelineRow>& rows);

// The same as a short HTML page; every text from outside is escaped.
QString timelineHtml(const QString& address, const QList<TimelineRow>& rows);

// When the page was first seen (New This Time or Returned, else its first
// confirmed row); invalid when never.
QDateTime firstSeen(const QList<TimelineRow>& rows);
// How often it went (Gone after being there) and came back (Returned).
int timesGone(const QList<TimelineRow>& rows);
int timesReturned(const QList<TimelineRow>& rows);

// The records of one kept copy, read from the evidence folder; "" when
// they cannot be read whole.
QByteArray keptRecords(const QString& evidenceFolder, const EvidenceLocation& location);
// The response of a kept copy: its HTTP head (the status line and the
// headers) and its body as it came (its content coding kept); both "" when
// none can be read.
struct KeptResponse
{
    QByteArray head;
    QByteArray body;
};
KeptResponse keptResponse(const QString& evidenceFolder, const EvidenceLocation& location);
// The body of the kept copy's response record, "" when none.
QByteArray keptBody(const QString& evidenceFolder, const EvidenceLocation& location);

// Writes the page's evidence into the folder `target`, made for it: its
// kept records as "records.warc.gz", each copy after the warcinfo record it
// names (once each, the first time it is named), the timeline as
// "timeline.html", and "manifest.json" with the SHA-256 of each, the ids of
// the warcinfo records included ("warcinfo") and of those named but no
// longer kept ("missingWarcinfo"). Returns "" when done, else why not.
QString exportEvidence(const QString& evidenceFolder, const QString& address, const QList<TimelineRow>& rows,
                       const QString& target);

// A folder name for the page's export: its address reduced to letters,
// digits and dashes, and the time.
QString exportFolderName(const QString& address, const QDateTime& when);

} // namespace qv
