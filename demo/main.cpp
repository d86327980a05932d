// quorvane-demo [ARGUMENTS...]
//
// Starts the demo web on 127.0.0.1, seeds the demo's own settings store,
// then runs the quorvane program beside this one with the given arguments
// (none: the window) on the demo's folders, serving until it ends, and ends
// with its exit status. With --batch the demo searches the newsgroups too,
// as --newsgroups would. Nothing of the user's own settings, history or
// report is read or written.
//
// With --modern-web the demo web serves https too, with a certificate of a
// demo CA made in the demo's folder, and the demo's settings turn the
// modern web on, trust that CA and ask the demo's two sources; --batch is
// then given --modern-web as well.

#include "demo/DemoCertificates.h"
#include "demo/DemoFolders.h"
#include "demo/DemoWeb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <csignal>
#include <sys/prctl.h>

using namespace qv::demo;

namespace {

QString portList(const Ports& ports)
{
    QStringList sites;
    for (Site site : AllSites) {
        if (site != Site::Search) {
            sites << siteName(site) + QLatin1Char(' ') + QString::number(ports.of(site));
        }
    }
    return sites.join(QStringLiteral(", "));
}

} // namespace

// What the demo adds, then the program's own help; nothing is made first.
int printHelp()
{
    QTextStream out(stdout);
    out << "Usage: quorvane-demo [ARGUMENTS...]\n"
           "Starts the demo web on 127.0.0.1 and runs quorvane with the ARGUMENTS (none: the window)\n"
           "on the demo's own folders and settings. --batch searches the newsgroups too;\n"
           "--modern-web serves https with a demo CA and turns the modern web on.\n\n";
    out.flush();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane"),
                  {QStringLiteral("--help")});
    return program.waitForFinished() && program.exitStatus() == QProcess::NormalExit ? program.exitCode() : 1;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        return printHelp();
    }
    const bool batch = arguments.contains(QStringLiteral("--batch"));
    const bool modernWeb = arguments.removeAll(QStringLiteral("--modern-web")) > 0;
    if (batch && !arguments.contains(QStringLiteral("--newsgroups"))) {
        arguments << QStringLiteral("--newsgroups");
    }
    if (batch && modernWeb) {
        arguments << QStringLiteral("--modern-web");
    }

    const DemoFolders folders;
    if (!folders.create()) {
        err << "quorvane-demo: cannot create the demo folder " << folders.root() << ".\n";
        return 1;
    }
    DemoWeb web(folders.stateFile());
    if (modernWeb) {
        DemoCertificates certificates(folders);
        if (!certificates.ensure()) {
            err << "quorvane-demo: cannot make the demo certificates: " << certificates.error() << "\n";
            return 1;
        }
        web.serveHttps(certificates.server());
    }
    const DemoWeb::Start started = web.start();
    if (started == DemoWeb::Start::Failed) {
        err << "quorvane-demo: cannot listen on 127.0.0.1.\n";
        return 1;
    }
    if (started == DemoWeb::Start::Fresh && QFile::exists(folders.settingsFile())) {
        err << "quorvane-demo: the demo web could not have its earlier ports again; the demo starts over.\n";
        folders.forgetEarlierRuns();
    }
    if (!folders.seedSettings(web.ports()) || !folders.seedWebAccess(web.ports(), modernWeb)) {
        err << "quorvane-demo: cannot write the demo settings " << folders.settingsFile() << ".\n";
        return 1;
    }
    err << "Quorvane demo: engines and newsgroups on 127.0.0.1:" << web.ports().of(Site::Search)
        << ", sites on " << portList(web.ports()) << "; keyword " << Keyword << "; search round "
        << web.round() + 1 << " comes next; files in " << folders.root() << "\n";
    if (modernWeb) {
        err << "Quorvane demo: the modern web, with sources " << MetasearchSourceName << " and "
            << AlertFeedSourceName
            << " (an alert's feed at one address) on https://127.0.0.1:" << web.ports().secureOf(Site::Search)
            << ", trusting the demo CA " << folders.caFile() << "\n";
    }
    err.flush();

    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane"));
    program.setArguments(arguments);
    program.setWorkingDirectory(folders.workFolder());
    program.setProcessEnvironment(folders.programEnvironment(QProcessEnvironment::systemEnvironment()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The program goes when the demo web goes, so it never searches a web that is not there.
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });

    int status = 1;
    QObject::connect(&program, &QProcess::finished, &app, [&](int exitCode, QProcess::ExitStatus exitStatus) {
        status = exitStatus == QProcess::NormalExit ? exitCode : 1;
        app.quit();
    });
    QObject::connect(&program, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            err << "quorvane-demo: cannot start " << program.program() << ": " << program.errorString()
                << "\n";
            err.flush();
            app.quit();
        }
    });
    program.start();
    app.exec();
    web.stop();
    return status;
}
