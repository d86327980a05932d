/*
 * Starts the program: parses the command line and turns its action into output or a batch run.
 * Help and version text go to standard output with status 0, a refusal goes to standard error with
 * 2, and a batch run supplies its own status.
 */
#include "app/BatchRun.h"
#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Must exist before arguments() is called below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.12"));

    const qv::CommandLine line = qv::ParseCommandLine(QCoreApplication::arguments());
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (line.action) {
    case qv::CommandLine::ShowHelp:
    case qv::CommandLine::ShowVersion:
        out << line.text << '\n';
        return 0;
    case qv::CommandLine::Refuse:
        err << "quorvane: " << line.text << '\n';
        return 2;
    case qv::CommandLine::RunBatch:
        return qv::RunBatch(line.batch);
    case qv::CommandLine::RunWindow:
        break;
    }
    err << "quorvane: this build has no window yet; run a search with --batch (see --help).\n";
    return 2;
}
