/*
 * Walks a fixed list of desktop programs and launches the first one found, detached so that it can
 * outlive this program, or else shows a message.
 */
#include "shell/SystemInfo.h"

#include "shell/Dialogs.h"

#include <QProcess>
#include <QStandardPaths>

namespace qv {

const QList<SystemInfoProgram>& systemInfoPrograms()
{
    static const QList<SystemInfoProgram> programs{
        {QStringLiteral("kinfocenter"), {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("info-overview")}},
        {QStringLiteral("xfce4-about"), {}},
        {QStringLiteral("mate-about"), {}},
        {QStringLiteral("hardinfo"), {}},
    };
    return programs;
}

void StartSysInfo(QWidget* parent)
{
    for (const SystemInfoProgram& program : systemInfoPrograms()) {
        const QString path = QStandardPaths::findExecutable(program.executable);
        if (path.isEmpty()) {
            continue;
        }
        if (QProcess::startDetached(path, program.arguments)) {
            return;
        }
        // A program that is found but does not start ends the search: later entries stand in only
        // for missing ones.
        break;
    }
    Dialogs::message(parent, QStringLiteral("System Information Is Unavailable At This Time"), QString(),
                     MessageButtons::Ok);
}

} // namespace qv
