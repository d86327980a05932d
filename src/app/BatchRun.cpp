/*
 * Runs one search from start to finish without a window and reports how it went as text on
 * standard error, an optional JSON document on standard output and an exit code. The options are
 * laid over the restored form, the search runs on it, and the counts and the JSON are then read
 * from it. The order matters: the restore comes before the options, and the save comes before the
 * warnings and the status, because both depend on how it went.
 */
#include "app/BatchRun.h"

#include "app/CommandLine.h"
#include "app/ConsoleEffects.h"
#include "app/ExitStatus.h"
#include "app/Program.h"
#include "app/StopSignals.h"
#include "notify/MissedRuns.h"
#include "report/ResultPages.h"
#include "report/ResultsExport.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace qv {

namespace {

// Needs the restored form: the sites are added after those already listed, while the crawl level
// and the newsgroup choice are replaced outright. Without --levels the level text becomes empty,
// and without --newsgroups the value is set to 0.
void applyOptions(const BatchOptions& options, MainForm& form)
{
    for (const QString& site : options.sites) {
        form.spiderSites.append(site);
    }
    form.spiderLevel.setText(options.levels);
    form.checkNews.setValue(options.newsgroups ? 1 : 0);
}

// A group without pages still gets its count: groups A and B with 3 and 0 pages give "A: 3, B: 0".
QString summary(const Program& program)
{
    QStringList counts;
    for (const ResultGroupInfo& group : resultGroups()) {
        counts << QStringLiteral("%1: %2").arg(group.title).arg(resultPages(program.form(), group).size());
    }
    if (program.searchedModernWeb()) {
        counts << QStringLiteral("Could Not Be Checked: %1").arg(program.uncheckedPages().size());
    }
    return counts.join(QStringLiteral(", "));
}

// A stop signal outranks everything else. A failed save turns a clean run into RanWithProblems but
// leaves another status alone: a run that ends with 3 still returns 3 when the save fails too.
ExitStatus exitStatus(const Program& program, bool saved)
{
    if (const std::optional<ExitStatus> stopped = StopSignals::stoppedStatus()) {
        return *stopped;
    }
    const ExitStatus status = program.exitStatus();
    return status == ExitStatus::Ran && !saved ? ExitStatus::RanWithProblems : status;
}

// The results document on standard output, for the script that runs us.
// A run that checked no page gives empty groups, whatever the lists still
// hold from the search before.
void printResultsJson(const MainForm& form, const SearchOutcome& outcome)
{
    const MainForm nothingFound;
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly)) {
        out.write(resultsJson(outcome.searched ? form : nothingFound, outcome));
        out.flush();
    }
}

} // namespace

int runBatchSearch(const BatchOptions& options, const QString& reportPath)
{
    QTextStream err(stderr);
    ConsoleEffects effects(options.verbose);
    Program program(effects, reportPath);
    program.setNamingSettingsSections(true);
    program.restore(nullptr);
    if (program.folderInUse()) {
        // The other run keeps the history and saves the lists; this one
        // touches neither.
        err << "Quorvane: " << program.folderLockProblem() << '\n';
        err.flush();
        MissedRuns(QDir::currentPath()).record(); // the next notification from this folder says so
        if (options.json) {
            printResultsJson(MainForm(), {{},
                                          {program.folderLockProblem()},
                                          exitCode(ExitStatus::FolderInUse),
                                          nullptr,
                                          false,
                                          {},
                                          program.reportPath()});
        }
        return exitCode(ExitStatus::FolderInUse);
    }
    MainForm& form = program.form();
    applyOptions(options, form);
    program.setWebModeOverride(options.modernWeb);
    program.setConnectionsOverride(options.connections);
    // This is a warning and no reason to stop: the search below still runs and its lists are still
    // saved.
    if (form.trademarks.isEmpty()) {
        err << "Quorvane: no keywords are set up (section [trademarks] of " << program.store().filePath()
            << "); the search has nothing to look for.\n";
        err.flush();
    }
    // Until the end: a signal during the save lets the save finish.
    StopSignals stopSignals([&program] { program.Command3_Click(); });
    program.Command1_Click();

    const bool saved = program.save(nullptr);
    // Read after the save, so that a warning raised while saving is included. The list is a copy,
    // and the line added to it below reaches both standard error and the JSON.
    QStringList warnings = program.warnings();
    if (!saved) {
        warnings << QStringLiteral("the settings could not be saved to %1.").arg(program.store().filePath());
    }
    for (const QString& warning : warnings) {
        err << "Quorvane: " << warning << '\n';
    }
    if (options.verbose) {
        for (const QString& note : program.notificationNotes()) {
            err << note << '\n';
        }
    }
    err << "Report: " << program.reportPath() << '\n';
    err << summary(program) << '\n';
    err.flush();
    // Worked out this late so that a signal that came during the save still decides the status.
    const ExitStatus status = exitStatus(program, saved);
    if (options.json) {
        printResultsJson(form, {program.uncheckedPages(), warnings, exitCode(status), program.pageListings(),
                                program.checkedPages(), program.pageHistories(), program.reportPath()});
    }
    return exitCode(status);
}

} // namespace qv
