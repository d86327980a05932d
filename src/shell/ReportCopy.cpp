/*
 * Copies a report to a chosen target in pieces and returns an empty string on success, else a
 * message for the user. QSaveFile collects the pieces in a temporary file and commit renames it
 * over the target, so an early return leaves an existing target as it was.
 */
#include "shell/ReportCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv {

QString CopyReport(const QString& report, const QString& target)
{
    QFile source(report);
    if (!QFileInfo(report).isFile()) {
        return QStringLiteral("There is no report to save yet: it is written by the next search.");
    }
    if (!source.open(QIODevice::ReadOnly)) {
        return QStringLiteral("The report %1 cannot be read: %2").arg(report, source.errorString());
    }
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly)) {
        return QStringLiteral("%1 cannot be written: %2").arg(target, copy.errorString());
    }
    constexpr qint64 ChunkSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(ChunkSize);
        // An empty piece can also mean the end of the file, so only a reported error stops the
        // copy.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            copy.cancelWriting();
            return QStringLiteral("The report %1 cannot be read: %2").arg(report, source.errorString());
        }
        if (copy.write(chunk) != chunk.size()) {
            copy.cancelWriting();
            return QStringLiteral("%1 cannot be written: %2").arg(target, copy.errorString());
        }
    }
    if (!copy.commit()) {
        return QStringLiteral("%1 cannot be written: %2").arg(target, copy.errorString());
    }
    return {};
}

} // namespace qv
