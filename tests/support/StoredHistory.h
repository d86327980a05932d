#pragma once

#include "store/ResultsDatabase.h"

#include <QStringList>

namespace qv::test {

// The results database a test seeds or reads back, opened at `path`. (The
// user links quorvane_store.)

// Stores each address in Current under the keyword, as an earlier search
// would have; false when the database cannot be opened.
inline bool seedCurrent(const QString& path, const QStringList& urls,
                        const QString& keyword = QStringLiteral("acme"))
{
    ResultsDatabase database;
    if (!database.open(path)) {
        return false;
    }
    for (const QString& url : urls) {
        database.AddRecord(Table::Current, {url, keyword, std::nullopt});
    }
    return true;
}

// The addresses stored in the table, in the database's order; one entry
// "<cannot open>" when the database cannot be opened.
inline QStringList storedUrls(const QString& path, Table table)
{
    ResultsDatabase database;
    if (!database.open(path)) {
        return {QStringLiteral("<cannot open>")};
    }
    QStringList urls;
    for (const Record& record : database.records(table)) {
        urls << record.URL;
    }
    return urls;
}

} // namespace qv::test
