#pragma once

#include "core/FetchedExchange.h"
#include "evidence/ExchangeRecords.h"
#include "store/PageTimeline.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace qv {

class WarcFile;

// The kept copies of fetched pages, in the folder "evidence": one file a
// month (UTC) of the fetch, "YYYY-MM.warc.gz", each record a gzip member of
// its own. The first copy this archive writes to a file follows a warcinfo
// record of the search.
class EvidenceArchive
{
public:
    EvidenceArchive(const QString& folder, const SearchFacts& search);
    ~EvidenceArchive();
    EvidenceArchive(const EvidenceArchive&) = delete;
    EvidenceArchive& operator=(const EvidenceArchive&) = delete;

    static QString defaultFolder() { return QStringLiteral("evidence"); }
    // "2027-01.warc.gz" for a fetch in January 2027.
    static QString fileNameFor(const QDateTime& fetchedAt);

    // Writes the records of the fetch; where they lie, or nothing when they
    // could not be written (problem() says why, the file is as it was).
    std::optional<EvidenceLocation> keep(const FetchedExchange& exchange, const PageFacts& page);
    QString problem() const { return m_problem; }
    // The file of that name, closing it here when this archive has it open.
    void release(const QString& fileName);

private:
    struct OpenFile;
    OpenFile* fileFor(const QString& fileName);

    QString m_folder;
    SearchFacts m_search;
    std::map<QString, std::unique_ptr<OpenFile>> m_files;
    QString m_problem;
};

} // namespace qv
