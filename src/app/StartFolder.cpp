/*
 * Enters the folder a run starts in and picks the report path that goes with it.
 */
#include "app/StartFolder.h"

#include "report/ResultsReport.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

QString enterStartFolder(const QString& folder)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    // mkpath also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(path)) {
        return QStringLiteral("the folder %1 cannot be made.").arg(path);
    }
    if (!QDir::setCurrent(path)) {
        return QStringLiteral("the folder %1 cannot be entered.").arg(path);
    }
    return QString();
}

QString reportPathFor(const QString& namedFolder)
{
    return namedFolder.isEmpty() ? ResultsReport::defaultPath() : ResultsReport::pathIn(namedFolder);
}

} // namespace qv
