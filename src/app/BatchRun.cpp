#include "app/BatchRun.h"

#include "app/CommandLine.h"
#include "app/ConsoleEffects.h"
#include "app/Program.h"
#include "app/StopSignals.h"
#include "notify/MissedRuns.h"
#include "verify/SessionComparison.h"

#include <QDir>
#include <QTextStream>

namespace qv {

namespace {

void applyOptions(const BatchOptions& options, MainForm& form)
{
    for (const QString& site : options.sites) {
        form.spiderSites.append(site);
    }
    form.spiderLevel.setText(options.levels);
    form.checkNews.setValue(options.newsgroups ? 1 : 0);
}

// A group header entry stands beside its keyword; every other entry is a page.
int pageEntries(const ListModel& pages, const ListModel& twins)
{
    int count = 0;
    for (int i = 0; i < pages.count(); ++i) {
        const bool header = i < twins.count() && pages.at(i) == SessionComparison::groupHeader(twins.at(i));
        if (!header) {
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
        MissedRuns(QDir::currentPath()).record(); // the next notification from this folder says so
        return 4;
    }
    MainForm& form = program.form();
    applyOptions(options, form);
    if (form.trademarks.isEmpty()) {
        err << "Quorvane: no keywords are set up (section [trademarks] of " << program.store().filePath()
            << "); the search has nothing to look for.\n";
        err.flush();
    }
    // The run ends right after the search, before anyone could click.
    program.setReportOpener(
        [&err](const QString& report) { err << "Quorvane: the report is " << report << '\n'; });
    // Until the end: a signal during the save lets the save finish.
    StopSignals stopSignals([&program] { program.Command3_Click(); });
    program.Command1_Click();

    const bool saved = program.save(nullptr);
    for (const QString& warning : program.warnings()) {
        err << "Quorvane: " << warning << '\n';
    }
    if (!saved) {
        err << "Quorvane: the settings could not be saved to " << program.store().filePath() << ".\n";
    }
    if (options.verbose) {
        for (const QString& note : program.notificationNotes()) {
            err << note << '\n';
        }
    }
    err << summary(form) << '\n';
    err.flush();
    if (StopSignals::exitStatus() != 0) {
        return StopSignals::exitStatus();
    }
    const int status = program.exitStatus();
    return status == 0 && !saved ? 1 : status;
}

} // namespace qv
