#include "core/UserFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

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

// The XDG variable names a folder of its own, whatever HOME holds.
bool namesAbsoluteFolder(const char* variable)
{
    return QDir::isAbsolutePath(qEnvironmentVariable(variable));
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

QString userFoldersProblem()
{
    // Qt takes an unset or empty HOME for the root folder.
    if (!qEnvironmentVariableIsEmpty("HOME")) {
        return {};
    }
    QStringList missing;
    if (!namesAbsoluteFolder("XDG_CONFIG_HOME")) {
        missing << QStringLiteral("XDG_CONFIG_HOME (for the settings)");
    }
    if (!namesAbsoluteFolder("XDG_DATA_HOME")) {
        missing << QStringLiteral("XDG_DATA_HOME (for the report)");
    }
    if (missing.isEmpty()) {
        return {};
    }
    return QStringLiteral("HOME is not set, nor %1, so there is no folder to keep them in; set HOME and "
                          "start again.")
        .arg(missing.join(QStringLiteral(" nor ")));
}

QString userProgramFolder()
{
    return userDataHome() + QStringLiteral("/Quorvane");
}

} // namespace qv
