#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

struct BatchOptions
{
    bool verbose = false;
    QStringList sites; // appended to the additional sites, in order
    QString levels;    // the crawl depth's text: "", "1", "2" or "3"
    bool newsgroups = false;
    bool json = false; // the results as a JSON document on standard output
    // --modern-web (true) or --classic-web (false) for this run; unset: the setting.
    std::optional<bool> modernWeb;
    // --connections: the connections of this run, 1 to 16; unset: the setting.
    std::optional<int> connections;
};

struct CommandLine
{
    enum Action
    {
        RunWindow,
        RunBatch,
        ShowHelp,
        ShowVersion,
        ShowPaths,
        ChangeSchedule,
        ShowEvidence,
        Refuse
    };

    Action action = RunWindow;
    BatchOptions batch;
    QString folder;          // the folder to start in (--folder, --user-folder); "" keeps the current one
    QString text;            // the help or version text, or why the arguments were refused
    QString schedule;        // --schedule: hourly, daily, weekly or off; "" to show what is scheduled
    QString evidenceAddress; // --evidence: the page whose timeline and evidence are wanted
};

// Reads the program's arguments (the program name first). Never touches
// anything but its result.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace qv
