#include "core/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace qv {

namespace {

// Qt 6.4 passes a relative $XDG_CONFIG_HOME or $XDG_DATA_HOME through as it
// stands; the XDG rules call such a value invalid, so it is ignored like an
// unset one and the folder is the default below the home folder.
QString absoluteLocation(QStandardPaths::StandardLocation type, QLatin1StringView belowHome)
{
    const QString location = QStandardPaths::writableLocation(type);
    return QDir::isAbsolutePath(location) ? location : QDir::homePath() + belowHome;
}

} // namespace

QString userConfigHome()
{
    return absoluteLocation(QStandardPaths::GenericConfigLocation, QLatin1StringView("/.config"));
}

QString userDataHome()
{
    return absoluteLocation(QStandardPaths::GenericDataLocation, QLatin1StringView("/.local/share"));
}

QString userProgramFolder()
{
    return userDataHome() + QStringLiteral("/Quorvane");
}

} // namespace qv
