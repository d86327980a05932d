/*
 * Keeps the times of refused runs in a text file inside the folder: record() appends a line,
 * times() reads them back and clear() deletes the file.
 */
#include "notify/MissedRuns.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace qv {

namespace {

constexpr int KeptTimes = 50; // a timer left running for weeks still makes a short note

} // namespace

MissedRuns::MissedRuns(const QString& folder) : m_path(QDir(folder).filePath(noteFileName())) {}

void MissedRuns::record()
{
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n');
    }
}

QStringList MissedRuns::times() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList times;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The empty piece after the last line break, like any unreadable line, gives an invalid
        // time and is dropped.
        const QDateTime time = QDateTime::fromString(QString::fromUtf8(line.trimmed()), Qt::ISODate);
        if (time.isValid()) {
            times << time.toString(Qt::ISODate);
        }
    }
    // Keeps the newest: of 53 times the first 3 are skipped. The file itself is not shortened.
    return times.size() > KeptTimes ? times.mid(times.size() - KeptTimes) : times;
}

void MissedRuns::clear()
{
    QFile::remove(m_path);
}

} // namespace qv
