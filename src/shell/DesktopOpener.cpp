/*
 * Hands a file to the desktop and tells the user when that fails. open() prefers xdg-open, run as
 * a child process without waiting for it, and goes through QDesktopServices when it is not
 * installed or the URL handlers are switched on. That switch is shared by all openers. Every
 * failure ends in sayNotOpened, so a message can appear well after open() has returned.
 */
#include "shell/DesktopOpener.h"

#include "core/WindowEffects.h"
#include "shell/Dialogs.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace qv {

namespace {

bool& urlHandlersInUse()
{
    static bool inUse = false;
    return inUse;
}

// Why xdg-open could not open the file, from its exit status and what it said.
QString xdgOpenFailure(int exitCode, const QByteArray& said)
{
    // Trimming comes first, as a closing line break would make the last line empty: "a\nb\n" gives
    // "b". The cut at 300 characters keeps the message short.
    const QString told = QString::fromLocal8Bit(said).trimmed().section(QLatin1Char('\n'), -1).left(300);
    QString why;
    switch (exitCode) {
    case 2:
        why = QStringLiteral("the file is not there");
        break;
    case 3:
        why = QStringLiteral("no program to open it was found");
        break;
    case 4:
        why = QStringLiteral("the program that should open it failed");
        break;
    default:
        why = QStringLiteral("xdg-open ended with status %1").arg(exitCode);
    }
    return told.isEmpty() ? why : why + QStringLiteral(" (") + told + QLatin1Char(')');
}

} // namespace

DesktopOpener::DesktopOpener(QWidget* parent) : QObject(parent), m_parent(parent) {}

void DesktopOpener::useUrlHandlers(bool use)
{
    urlHandlersInUse() = use;
}

void DesktopOpener::open(const QString& what, const QString& path)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!urlHandlersInUse() && !xdgOpen.isEmpty()) {
        openWithXdgOpen(what, path, xdgOpen);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        sayNotOpened(what, path, QStringLiteral("the desktop has no program to open it"));
    }
}

// xdg-open returns once the program has taken the file, or runs as long as
// a browser it started in the foreground; only its failure is said.
void DesktopOpener::openWithXdgOpen(const QString& what, const QString& path, const QString& xdgOpen)
{
    // Each call has its own process, owned by the opener until one of the two handlers below
    // deletes it.
    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, this,
                     [this, process, what, path](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0) {
                             sayNotOpened(what, path,
                                          xdgOpenFailure(exitCode, process->readAllStandardError()));
                         }
                         // Deleted later, because the process is still emitting the signal being
                         // handled.
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::errorOccurred, this, [this, process, what, path](QProcess::ProcessError error) {
            // A process that never started does not emit finished, so it is reported here; a crash
            // emits both signals and is left to the other handler.
            if (error == QProcess::FailedToStart) {
                sayNotOpened(what, path,
                             QStringLiteral("xdg-open could not be started: ") + process->errorString());
                process->deleteLater();
            }
        });
    // The handlers are connected before this, since start() can report a failure before it
    // returns. The path is one argument of its own, so spaces need no quoting.
    process->start(xdgOpen, {path});
}

void DesktopOpener::sayNotOpened(const QString& what, const QString& path, const QString& why)
{
    // One arg() call fills all three places in a single pass, so a "%1" inside a path or reason
    // stays as it is.
    Dialogs::message(m_parent,
                     QStringLiteral("%1 could not be opened: %2. It is the file %3; open it in a browser "
                                    "yourself.")
                         .arg(what, why, path),
                     QString(), MessageButtons::Ok);
}

} // namespace qv
