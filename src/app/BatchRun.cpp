#include "app/BatchRun.h"

#include "app/CommandLine.h"
#include "app/ConsoleEffects.h"
#include "app/Program.h"
#include "verify/ResultEntries.h"

#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

// Ctrl-C and SIGTERM act as Stop: the handler only writes the signal's
// number down a socket pair, and the search hears of it at its next yield
// to events (inside a fetch), where the notifier presses Stop. A second
// signal ends the program at once.
volatile std::sig_atomic_t receivedSignal = 0;
int signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int signal)
{
    if (receivedSignal != 0) {
        _exit(128 + signal);
    }
    receivedSignal = signal;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

class StopOnSignals
{
public:
    explicit StopOnSignals(Program& program)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [&program] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
            program.Command3_Click();
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    ~StopOnSignals()
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        m_notifier.reset();
        for (int& fd : signalPipe) {
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    // 128 + the signal's number once one came (130 for SIGINT, 143 for SIGTERM), else 0.
    static int exitStatus() { return receivedSignal != 0 ? 128 + receivedSignal : 0; }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

void applyOptions(const BatchOptions& options, MainForm& form)
{
    for (const QString& site : options.sites) {
        form.spiderSites.append(site);
    }
    form.spiderLevel.setText(options.levels);
    form.checkNews.setValue(options.newsgroups ? 1 : 0);
}

int pageEntries(const ListModel& pages, const ListModel& twins)
{
    int count = 0;
    for (int i = 0; i < pages.count(); ++i) {
        if (!IsGroupHeader(pages, twins, i)) {
            ++count;
        }
    }
    return count;
}

QString summary(const MainForm& form)
{
    return QStringLiteral("New This Time: %1, Still There: %2, Gone: %3, Returned: %4")
        .arg(pageEntries(form.listNew, form.listNewText))
        .arg(pageEntries(form.listCurrent, form.listCurrentText))
        .arg(pageEntries(form.listRemoved, form.listRemovedText))
        .arg(pageEntries(form.listReturned, form.listReturnedText));
}

} // namespace

int RunBatch(const BatchOptions& options)
{
    QTextStream err(stderr);
    ConsoleEffects effects(options.verbose);
    Program program(effects);
    program.restore(nullptr);
    if (program.folderInUse()) {
        // The other run keeps the history and saves the lists; this one
        // touches neither.
        err << "Quorvane: another Quorvane run is using the results database "
            << ResultsDatabase::defaultFileName() << " of this folder; try again when it has ended.\n";
        err.flush();
        return 4;
    }
    MainForm& form = program.form();
    applyOptions(options, form);
    if (form.trademarks.isEmpty()) {
        err << "Quorvane: no keywords are set up (section [trademarks] of " << program.store().filePath()
            << "); the search has nothing to look for.\n";
        err.flush();
    }
    // Until the end: a signal during the save lets the save finish.
    StopOnSignals stopOnSignals(program);
    program.Command1_Click();

    const bool saved = program.save(nullptr);
    for (const QString& warning : program.warnings()) {
        err << "Quorvane: " << warning << '\n';
    }
    if (!saved) {
        err << "Quorvane: the settings could not be saved to " << program.store().filePath() << ".\n";
    }
    err << summary(form) << '\n';
    err.flush();
    if (StopOnSignals::exitStatus() != 0) {
        return StopOnSignals::exitStatus();
    }
    const int status = program.exitStatus();
    return status == 0 && !saved ? 1 : status;
}

} // namespace qv
