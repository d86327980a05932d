/*
 * Brings the evidence folder under a byte limit by giving up whole month files, oldest first. For
 * each month, the first copies are read from its file, appended to the first-copies file and
 * re-pointed in the timeline; then the timeline forgets what else it had there, and the file is
 * removed. That order keeps the timeline from naming a file that is gone. The first problem ends
 * the run, and what was done before it stands.
 */
#include "evidence/EvidenceBound.h"

#include "core/StepFailure.h"
#include "evidence/WarcFile.h"
#include "evidence/WarcinfoRecords.h"
#include "store/PageTimeline.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>

namespace qv {

namespace {

// "YYYY-MM.warc.gz" in the order of their months.
QStringList monthFiles(const QDir& folder)
{
    // The strict pattern leaves out the first-copies file, which the "*.warc.gz" filter also lets
    // through.
    static const QRegularExpression monthName(QStringLiteral(R"(^\d{4}-\d{2}\.warc\.gz$)"));
    QStringList names = folder.entryList({QStringLiteral("*.warc.gz")}, QDir::Files, QDir::Name);
    names.removeIf([](const QString& name) { return !monthName.match(name).hasMatch(); });
    return names;
}

// The first-copies file counts too, so copies moved there take up part of what removing a month
// frees.
qint64 folderBytes(const QDir& folder)
{
    qint64 total = 0;
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.warc.gz")}, QDir::Files)) {
        total += file.size();
    }
    return total;
}

// A range that runs past the end of the file gives an empty array, not a short one, so the caller
// can take empty as unreadable.
QByteArray readRange(const QString& path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        return {};
    }
    const QByteArray bytes = file.read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

// Moves the first copies that lie in the file, each after the warcinfo
// record it names unless the target holds it already; false when one could
// not move.
bool moveFirstCopies(const QDir& folder, const QString& name, PageTimeline& timeline, QStringList& problems)
{
    QList<std::pair<EvidenceLocation, QByteArray>> moving;
    QSet<QByteArray> warcinfoIds;
    qint64 lastOffset = 0;
    for (const auto& [copy, first] : timeline.keptCopies()) {
        if (first && copy.file == name) {
            const QByteArray bytes = readRange(folder.filePath(name), copy.offset, copy.length);
            moving.append({copy, bytes});
            warcinfoIds.insert(warcinfoIdOf(bytes));
            lastOffset = std::max(lastOffset, copy.offset);
        }
    }
    if (moving.isEmpty()) {
        return true;
    }
    const QString targetPath = folder.filePath(firstCopiesFileName());
    const QHash<QByteArray, QByteArray> warcinfo =
        warcinfoMembers(folder.filePath(name), warcinfoIds, lastOffset);
    QSet<QByteArray> inTarget;
    for (const QByteArray& id :
         warcinfoMembers(targetPath, warcinfoIds, std::numeric_limits<qint64>::max()).keys()) {
        inTarget.insert(id);
    }
    WarcFile target(targetPath);
    for (const auto& [copy, bytes] : moving) {
        const QByteArray id = warcinfoIdOf(bytes);
        const QByteArray before = inTarget.contains(id) ? QByteArray() : warcinfo.value(id);
        // Worked out before the append: with a target of 1000 bytes and a warcinfo member of 300,
        // the copy itself starts at 1300.
        const qint64 offset = target.size() + before.size();
        const QString problem =
            bytes.isEmpty() ? QStringLiteral("it cannot be read") : target.append(before + bytes);
        if (!problem.isEmpty()) {
            problems << QStringLiteral("The first copy of a page in %1 could not be moved (%2), so the file "
                                       "stays.")
                            .arg(name, problem);
            return false;
        }
        // Later copies in this run that name the same warcinfo record then go in without it.
        if (!before.isEmpty()) {
            inTarget.insert(id);
        }
        // Done only after the bytes are appended, so a failed append leaves the timeline pointing
        // to the month's file, which stays.
        timeline.moveEvidence(copy.recordId, firstCopiesFileName(), offset);
    }
    return true;
}

} // namespace

QStringList boundEvidence(const QString& folderPath, PageTimeline& timeline, qint64 bound)
{
    QStringList problems;
    const QDir folder(folderPath);
    QStringList months = monthFiles(folder);
    // With one month file or none, nothing is left to remove, however large the folder is.
    if (!months.isEmpty()) {
        months.removeLast();
    }
    try {
        for (const QString& name : months) {
            // Summed anew each round, since both the removal and the moved copies change the
            // total.
            if (folderBytes(folder) <= bound) {
                break;
            }
            if (!moveFirstCopies(folder, name, timeline, problems)) {
                break;
            }
            timeline.forgetEvidenceIn(name);
            if (!QFile::remove(folder.filePath(name))) {
                problems << QStringLiteral("The evidence file %1 could not be removed.").arg(name);
                break;
            }
        }
    } catch (const StepFailure& failure) {
        problems << QStringLiteral("The evidence was not brought within its bound: the timeline could not be "
                                   "changed (%1).")
                        .arg(failure.description());
    }
    return problems;
}

} // namespace qv
