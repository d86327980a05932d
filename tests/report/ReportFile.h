#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>

namespace qv::test {

// The report lines joined as the file holds them: every line ended by CR LF.
inline QByteArray reportLines(const QByteArrayList& lines)
{
    QByteArray file;
    for (const QByteArray& line : lines) {
        file += line + "\r\n";
    }
    return file;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<cannot read ") + path.toUtf8() + ">";
    }
    return file.readAll();
}

} // namespace qv::test
