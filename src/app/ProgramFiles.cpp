/*
 * Works out where the program's own files lie and lists a run's paths as text. The help page and
 * the clips' second choice both build on the data folder, so naming another one in the environment
 * moves them together. Nothing is remembered between calls, so an answer follows the current
 * folder and the disk as they are at that moment.
 */
#include "app/ProgramFiles.h"

#include "settings/SettingsStore.h"
#include "store/ResultsDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qv {

QString programDataFolder()
{
    // A variable that is set but empty counts as unset.
    const QString named = qEnvironmentVariable("QUORVANE_DATA_DIR");
    if (!named.isEmpty()) {
        return QDir::cleanPath(named);
    }
    // cleanPath resolves the ".." as text: a program in /opt/q/bin gets /opt/q/share/quorvane.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvane"));
}

QString clipPath(const QString& fileName)
{
    // A bare name is looked up in the current folder, so entering another start folder can change
    // the answer. A folder of that name does not count.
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

QString programPaths(const QString& namedFolder, const QString& reportPath)
{
    auto shipped = [](const QString& label, const QString& path, const QString& fallback) {
        // clipPath gives "" for a clip found nowhere; the fallback then still shows where it was
        // expected, marked as missing.
        const QString shown = path.isEmpty() ? fallback : QFileInfo(path).absoluteFilePath();
        return label + shown + (QFileInfo(shown).isFile() ? QString() : QStringLiteral(" (missing)")) +
               QLatin1Char('\n');
    };
    QString text;
    text += QStringLiteral("Settings:         ") + SettingsStore::defaultFilePath() + QLatin1Char('\n');
    const QString startFolder =
        namedFolder.isEmpty() ? QDir::currentPath() : QFileInfo(namedFolder).absoluteFilePath();
    text += QStringLiteral("Start folder:     ") + startFolder +
            (QFileInfo(startFolder).isDir() ? QString() : QStringLiteral(" (missing: made at the start)")) +
            QStringLiteral(" (holds the history; --folder DIR or --user-folder starts elsewhere)\n");
    text += QStringLiteral("Results database: ") +
            QDir(startFolder).filePath(ResultsDatabase::defaultFileName()) + QLatin1Char('\n');
    text += QStringLiteral("Report:           ") + reportPath + QLatin1Char('\n');
    text += shipped(QStringLiteral("Help page:        "), helpPagePath(), helpPagePath());
    for (const QString& clip : {QStringLiteral("Filecopy.avi"), QStringLiteral("search.avi")}) {
        text += shipped(QStringLiteral("Clip:             "), clipPath(clip),
                        programDataFolder() + QLatin1Char('/') + clip);
    }
    return text;
}

} // namespace qv
