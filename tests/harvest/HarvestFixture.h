#pragma once

#include "core/ListModel.h"
#include "support/memoryweb/MemoryContext.h"

#include <QStringList>

namespace qv::test {

// One window's state, a page source in memory and recorded effects: what a
// harvester works on.
struct HarvestFixture : MemoryContext
{
    // The page as a sequence of anchors, one for each href value.
    static QString anchors(const QStringList& hrefValues)
    {
        QString page = QStringLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>\n");
        for (const QString& value : hrefValues) {
            page += QStringLiteral("<a href=\"%1\">a link</a>\n").arg(value);
        }
        return page + QStringLiteral("</body></html>\n");
    }

    static void fill(ListModel& list, const QStringList& entries)
    {
        for (const QString& entry : entries) {
            list.append(entry);
        }
    }

    // Fills the list with distinct filler entries until `free` places are left.
    static void fillUpTo(ListModel& list, int free)
    {
        while (list.count() < ListModel::MaxEntries - free) {
            list.append(QStringLiteral("filler %1").arg(list.count()));
        }
    }

    int repaintsOf(const QString& listName) const
    {
        return static_cast<int>(effects.lines.count(QStringLiteral("repaint:") + listName));
    }
};

} // namespace qv::test
