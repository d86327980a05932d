#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class PageTimeline;

// The file the first copy of each page still in the history moves to when
// its month's file goes; it is never removed for the bound.
inline QString firstCopiesFileName()
{
    return QStringLiteral("first-copies.warc.gz");
}

// Keeps the evidence folder within `bound` bytes: the month files go,
// oldest first, until it is within, the newest month's file excepted. The
// first copy of each page that Current or Gone still holds moves to
// firstCopiesFileName() before its month's file goes, and the timeline
// then points there; the timeline forgets the other copies of a file that
// went. Returns what could not be done, one line each.
QStringList boundEvidence(const QString& folder, PageTimeline& timeline, qint64 bound);

} // namespace qv
