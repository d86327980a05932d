/*
 * Keeps a small text file in the working folder, through which runs that could not search or could
 * not send leave word for a later one. Both kinds of line go into the same file and are told apart
 * by the tab, so times() and unsent() each pick their own and skip the rest. Lines are only
 * appended, which keeps the oldest first, and clear() removes both kinds at once.
 */
#include "notify/MissedRuns.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace qv {

namespace {

constexpr int KeptTimes = 50; // a timer left running for weeks still makes a short note

QStringList lastOnes(const QStringList& entries)
{
    // Of 60 entries the first 10 are skipped and the newest 50 kept.
    return entries.size() > KeptTimes ? entries.mid(entries.size() - KeptTimes) : entries;
}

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
    QStringList times;
    for (const QByteArray& line : lines()) {
        const QDateTime time = QDateTime::fromString(QString::fromUtf8(line.trimmed()), Qt::ISODate);
        if (time.isValid()) {
            times << time.toString(Qt::ISODate);
        }
    }
    return lastOnes(times);
}

void MissedRuns::recordUnsent(const QString& what)
{
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // simplified() turns line breaks and tabs in the text into single blanks, so one note
        // stays one line with one tab.
        file.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\t' +
                   what.simplified().toUtf8() + '\n');
    }
}

QStringList MissedRuns::unsent() const
{
    QStringList notes;
    for (const QByteArray& line : lines()) {
        const qsizetype tab = line.indexOf('\t');
        const QDateTime time = QDateTime::fromString(QString::fromUtf8(line.left(tab)), Qt::ISODate);
        // A line without a tab gives -1 here and is passed over, as is the empty piece after the
        // last line break.
        if (tab > 0 && time.isValid()) {
            notes << time.toString(Qt::ISODate) + QStringLiteral(": ") + QString::fromUtf8(line.mid(tab + 1));
        }
    }
    return lastOnes(notes);
}

QList<QByteArray> MissedRuns::lines() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

void MissedRuns::clear()
{
    QFile::remove(m_path);
}

} // namespace qv
