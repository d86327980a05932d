/*
 * Appends fetched exchanges as gzipped WARC records to monthly files and tells where each one
 * lies. keep picks the file by the fetch's month, and fileFor opens it on first use and holds it
 * open until release or destruction. A failure leaves its reason in m_problem, which a later
 * success does not clear.
 */
#include "evidence/EvidenceArchive.h"

#include "evidence/GzipMembers.h"
#include "evidence/WarcFile.h"

#include <QDir>

namespace qv {

struct EvidenceArchive::OpenFile
{
    explicit OpenFile(const QString& path) : file(path) {}

    WarcFile file;
    QByteArray warcinfoId; // "" until this search's warcinfo record is written
};

EvidenceArchive::EvidenceArchive(const QString& folder, const SearchFacts& search)
    : m_folder(folder), m_search(search)
{}

EvidenceArchive::~EvidenceArchive() = default;

QString EvidenceArchive::fileNameFor(const QDateTime& fetchedAt)
{
    return fetchedAt.toUTC().toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".warc.gz");
}

EvidenceArchive::OpenFile* EvidenceArchive::fileFor(const QString& fileName)
{
    auto found = m_files.find(fileName);
    if (found == m_files.end()) {
        if (!QDir().mkpath(m_folder)) {
            m_problem = QStringLiteral("the folder %1 cannot be made").arg(m_folder);
            return nullptr;
        }
        auto opened = std::make_unique<OpenFile>(QDir(m_folder).filePath(fileName));
        if (!opened->file.isOpen()) {
            m_problem = QStringLiteral("%1: %2").arg(opened->file.path(), opened->file.problem());
            return nullptr;
        }
        // Only a file that opened is remembered, so after a failure the next keep tries again.
        found = m_files.emplace(fileName, std::move(opened)).first;
    }
    return found->second.get();
}

std::optional<EvidenceLocation> EvidenceArchive::keep(const FetchedExchange& exchange, const PageFacts& page)
{
    const QString fileName = fileNameFor(exchange.fetchedAt);
    OpenFile* open = fileFor(fileName);
    if (!open) {
        return std::nullopt;
    }
    QByteArray members;
    QByteArray warcinfoId = open->warcinfoId;
    if (warcinfoId.isEmpty()) {
        const WarcRecord warcinfo = warcinfoRecord(fileName, m_search);
        warcinfoId = warcinfo.field("WARC-Record-ID");
        members += gzipMember(warcinfo.serialized());
    }
    // The location leaves out a warcinfo written in the same append: with 1000 bytes in the file
    // and a 300-byte warcinfo member, the page starts at 1300.
    const qint64 pageStart = open->file.size() + members.size();
    const QList<WarcRecord> records = exchangeRecords(exchange, page, warcinfoId);
    for (const WarcRecord& record : records) {
        members += gzipMember(record.serialized());
    }
    const QString problem = open->file.append(members);
    if (!problem.isEmpty()) {
        m_problem = QStringLiteral("%1: %2").arg(open->file.path(), problem);
        return std::nullopt;
    }
    // Stored only after the append succeeded; otherwise later records would refer to a warcinfo
    // that never reached the file.
    open->warcinfoId = warcinfoId;
    // The location carries the second record's id, so exchangeRecords must return at least two.
    QByteArray id = records.at(1).field("WARC-Record-ID");
    id = id.mid(1, id.size() - 2); // without its angle brackets
    return EvidenceLocation{QString::fromLatin1(id), fileName, pageStart, open->file.size() - pageStart};
}

void EvidenceArchive::release(const QString& fileName)
{
    // This also forgets the warcinfo id, so a later keep to this file writes a new warcinfo first.
    m_files.erase(fileName);
}

} // namespace qv
