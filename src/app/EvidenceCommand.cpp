/*
 * Prints the timeline of one page from the results database in the current folder, then exports
 * that page's evidence. Every failure ends the run with status 1 and one line on `err`. The
 * timeline goes to `out` before the export starts, so it stays printed when the export then fails.
 */
#include "app/EvidenceCommand.h"

#include "core/StepFailure.h"
#include "evidence/EvidenceArchive.h"
#include "evidence/EvidenceExport.h"
#include "store/ResultsDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace qv {

int showEvidence(const QString& address, QTextStream& out, QTextStream& err)
{
    const QString databasePath = ResultsDatabase::defaultFileName();
    // Tested before the open so that a start in the wrong folder is answered with that folder's
    // name.
    if (!QFileInfo::exists(databasePath)) {
        err << "quorvane: this folder (" << QDir::currentPath() << ") holds no " << databasePath << ".\n";
        return 1;
    }
    ResultsDatabase database;
    if (!database.open(databasePath)) {
        err << "quorvane: " << databasePath << " could not be opened (" << database.openError() << ").\n";
        return 1;
    }
    QList<TimelineRow> rows;
    try {
        rows = PageTimeline(database).rowsOf(address);
    } catch (const StepFailure& failure) {
        err << "quorvane: the timeline could not be read (" << failure.description() << ").\n";
        return 1;
    }
    if (rows.isEmpty()) {
        err << "quorvane: the history holds no timeline of " << address << ".\n";
        return 1;
    }
    out << timelineText(address, rows);
    // The target is relative, so it lies under the current folder; the last message spells it out
    // in full.
    const QString target = QDir(QStringLiteral("evidence-exports"))
                               .filePath(exportFolderName(address, QDateTime::currentDateTimeUtc()));
    const QString problem = exportEvidence(EvidenceArchive::defaultFolder(), address, rows, target);
    if (!problem.isEmpty()) {
        err << "quorvane: the evidence could not be exported: " << problem << ".\n";
        return 1;
    }
    out << "Exported to " << QDir(target).absolutePath() << '\n';
    return 0;
}

} // namespace qv
