/*
 * Collects a keyword's stored pages by walking its records in Current, skipping empty URLs.
 */
#include "verify/KnownPages.h"

#include "store/ResultsDatabase.h"

#include <QSet>

namespace qv {

QStringList knownPagesOf(ResultsDatabase& database, const QString& keyword)
{
    QStringList pages;
    // A QSet has no stable order, so the list carries the stored one.
    QSet<QString> seen;
    database.KeywordRecords(Table::Current, keyword, [&](const Record& record) {
        if (!record.URL.isEmpty() && !seen.contains(record.URL)) {
            seen.insert(record.URL);
            pages << record.URL;
        }
    });
    return pages;
}

} // namespace qv
