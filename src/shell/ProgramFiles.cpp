/*
 * Finds the program's data files below one folder, which the QUORVANE_DATA_DIR environment
 * variable can replace; when that is unset or empty, a program in /opt/q/bin gets
 * /opt/q/share/quorvane.
 */
#include "shell/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qv {

QString programDataFolder()
{
    const QString named = qEnvironmentVariable("QUORVANE_DATA_DIR");
    if (!named.isEmpty()) {
        return QDir::cleanPath(named);
    }
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvane"));
}

QString clipPath(const QString& fileName)
{
    // A name that is a file as given wins over the shipped clip.
    if (QFileInfo(fileName).isFile()) {
        return fileName;
    }
    const QString shipped = programDataFolder() + QLatin1Char('/') + fileName;
    return QFileInfo(shipped).isFile() ? shipped : QString();
}

QString helpPagePath()
{
    return programDataFolder() + QStringLiteral("/help/index.html");
}

} // namespace qv
