/*
 * Inspects a database file before it is opened and chooses between its plain path and an SQLite
 * URI.
 */
#include "store/DatabaseFile.h"

#include <QFile>
#include <QUrl>

namespace qv {

bool isWriteProtected(const QFileInfo& file)
{
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return file.isFile() && (file.permissions() & anyWrite) == 0;
}

bool usesWriteAheadLog(const QFileInfo& file)
{
    QFile database(file.absoluteFilePath());
    if (!database.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray header = database.read(20);
    // Bytes 18 and 19 of the header are the write and read format versions, where 2 means
    // write-ahead logging.
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2 &&
           header.at(19) == 2;
}

QString connectionFileName(const QFileInfo& file, bool writeProtected)
{
    const QString path = file.absoluteFilePath();
    // An existing log may hold changes not yet in the main file, and an immutable connection would
    // ignore them.
    if (!writeProtected || !usesWriteAheadLog(file) || QFileInfo::exists(path + QStringLiteral("-wal"))) {
        return path;
    }
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(QStringLiteral("immutable=1"));
    // Full encoding keeps a "?" or "#" in the path from ending it early.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace qv
