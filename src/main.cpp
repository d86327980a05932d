/*
 * Reads the command line, checks the folders the chosen action depends on, and runs that one
 * action, whose result becomes the exit status. No Qt application object is made until the action
 * is known, because a process may hold only one at a time and the headless run makes another type
 * than the small commands do. Problems found before the action starts go to the error stream and
 * end with BadArguments.
 */
#include "app/BatchRun.h"
#include "app/CommandLine.h"
#include "app/EvidenceCommand.h"
#include "app/ExitStatus.h"
#include "app/HeadlessApplication.h"
#include "app/ProgramFiles.h"
#include "app/ScheduleCommand.h"
#include "app/StartFolder.h"
#include "app/StopSignals.h"
#include "core/UserFolders.h"
#include "core/Version.h"

#ifdef QUORVANE_WITH_WINDOW
#include "shell/RunWindow.h"
#endif

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// Read straight from argv, program name included, since QCoreApplication::arguments() needs an
// application object and none exists yet.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// The headless run needs no display: it makes a core application only.
int runBatch(int argc, char* argv[], const qv::BatchOptions& options, const QString& reportPath)
{
    qv::HeadlessApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(qv::versionNumber());
    return qv::runBatchSearch(options, reportPath);
}

// Every action but the texts and a refusal finds or keeps files in the
// per-user folders.
bool keepsUserFiles(const qv::CommandLine& line)
{
    return line.action == qv::CommandLine::ShowPaths || line.action == qv::CommandLine::RunBatch ||
           line.action == qv::CommandLine::RunWindow;
}

} // namespace

int main(int argc, char* argv[])
{
    qv::ignoreClosedOutputs();
    const qv::CommandLine line = qv::parseCommandLine(argumentsOf(argc, argv));
    // Both streams buffer their text and write it out at the latest when main() returns and
    // destroys them; leaving through exit() could lose it.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The question is asked whatever the action, but a problem stops only those keepsUserFiles()
    // names, so the help still prints.
    if (const QString problem = qv::userFoldersProblem(); keepsUserFiles(line) && !problem.isEmpty()) {
        err << "quorvane: " << problem << '\n';
        return exitCode(qv::ExitStatus::BadArguments);
    }
    // --paths only says where a run started so would keep its files: it makes no folder.
    const QString reportPath = qv::reportPathFor(line.folder);
    // ShowPaths and ChangeSchedule are left out: they get line.folder as an argument instead, and
    // the working folder is not changed for them here.
    const bool startsSomewhere =
        line.action == qv::CommandLine::RunWindow || line.action == qv::CommandLine::RunBatch ||
        line.action == qv::CommandLine::ShowEvidence;
    if (startsSomewhere && !line.folder.isEmpty()) {
        const QString problem = qv::enterStartFolder(line.folder);
        if (!problem.isEmpty()) {
            err << "quorvane: " << problem << '\n';
            return exitCode(qv::ExitStatus::BadArguments);
        }
    }
    // Only RunWindow leaves the switch by break; a new action without a case of its own would end
    // up there too and be handled as a window run.
    switch (line.action) {
    case qv::CommandLine::ShowHelp:
    case qv::CommandLine::ShowVersion:
        out << line.text << '\n';
        return exitCode(qv::ExitStatus::Ran);
    // The braces give app a scope of its own; without them the later case labels would jump over
    // its construction, which C++ rejects.
    case qv::CommandLine::ShowPaths: {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        out << qv::programPaths(line.folder, reportPath);
        return exitCode(qv::ExitStatus::Ran);
    }
    case qv::CommandLine::ChangeSchedule: {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        return qv::changeSchedule(line.schedule, line.folder);
    }
    case qv::CommandLine::ShowEvidence: {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        return qv::showEvidence(line.evidenceAddress, out, err);
    }
    case qv::CommandLine::Refuse:
        err << "quorvane: " << line.text << '\n';
        return exitCode(qv::ExitStatus::BadArguments);
    case qv::CommandLine::RunBatch:
        return runBatch(argc, argv, line.batch, reportPath);
    case qv::CommandLine::RunWindow:
        break;
    }
#ifdef QUORVANE_WITH_WINDOW
    return qv::runWindow(argc, argv, reportPath);
#else
    // RunWindow ends here in a build without the window, with the same status as a refused command
    // line.
    err << "quorvane: this build has no window; run a search with --batch (see --help).\n";
    return exitCode(qv::ExitStatus::BadArguments);
#endif
}
