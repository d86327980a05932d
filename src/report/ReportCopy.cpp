#include "report/ReportCopy.h"

#include "core/PosixWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace qv {

namespace {

// Every byte of `source` into the open copy, through its descriptor, so
// that a short write on a full disk is seen with the system's reason (the
// buffered QSaveFile would rename an incomplete file over the target).
// Returns "" or what went wrong.
QString copyBytes(QFile& source, QSaveFile& copy, const QString& report, const QString& target)
{
    constexpr qint64 ChunkSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(ChunkSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            return QStringLiteral("The report %1 cannot be read: %2").arg(report, source.errorString());
        }
        const QString problem = writeWhole(copy.handle(), chunk);
        if (!problem.isEmpty()) {
            return QStringLiteral("%1 cannot be written: %2").arg(target, problem);
        }
    }
    // A disk may report that it is full only when the data reach it.
    if (::fsync(copy.handle()) != 0 && errno != EINVAL) {
        return QStringLiteral("%1 cannot be written: %2").arg(target, systemReason(errno));
    }
    return {};
}

} // namespace

QString copyReport(const QString& report, const QString& target)
{
    QFile source(report);
    if (!QFileInfo(report).isFile()) {
        return QStringLiteral("There is no report to save yet: it is written by the next search.");
    }
    if (!source.open(QIODevice::ReadOnly)) {
        return QStringLiteral("The report %1 cannot be read: %2").arg(report, source.errorString());
    }
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return QStringLiteral("%1 cannot be written: %2").arg(target, copy.errorString());
    }
    const QString problem = copyBytes(source, copy, report, target);
    if (!problem.isEmpty()) {
        copy.cancelWriting(); // the target stays as it was
        return problem;
    }
    if (!copy.commit()) {
        return QStringLiteral("%1 cannot be written: %2").arg(target, copy.errorString());
    }
    return {};
}

} // namespace qv
