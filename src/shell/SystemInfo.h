#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

// A program that shows the system's information, as a desktop ships it.
struct SystemInfoProgram
{
    QString executable;
    QStringList arguments;
};

// The desktops' system-information programs, in the order they are tried.
const QList<SystemInfoProgram>& systemInfoPrograms();

// Starts the first of them that is found on PATH; when none is found or it
// cannot be started, says "System Information Is Unavailable At This Time".
void StartSysInfo(QWidget* parent);

} // namespace qv
