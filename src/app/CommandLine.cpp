/*
 * Turns the program's arguments into one CommandLine: the action to take with its details, or a
 * refusal with its reason. The options are declared and parsed first, then looked at in a fixed
 * order in which the first that settles the action returns at once. That order is the precedence:
 * help and version come before the checks on how options combine, and the folder is read before
 * the actions that carry it. What is left at the end is a batch run, whose values are checked
 * before they are copied into the result.
 */
#include "app/CommandLine.h"

#include "app/ExitStatus.h"
#include "core/UserFolders.h"
#include "core/Version.h"
#include "settings/WebAccessSettings.h"

#include <QCommandLineParser>

namespace qv {

namespace {

// Built while the program's static objects are initialised, before main runs, so exitStatusHelp()
// must not depend on a static object of another source file being ready.
const QString Description =
    QStringLiteral("Quorvane watches the web for mentions of your trade names.\n"
                   "\n"
                   "Without options it opens its window. With --batch it runs one whole search\n"
                   "without a window: it restores the keywords, excluded sites, preferences and\n"
                   "engine hosts from the settings store, presses Start Search, saves the\n"
                   "results back as closing the window does, and prints each progress line on\n"
                   "standard error, then the number of pages in each result group.\n"
                   "\n"
                   "The history of earlier searches, QVN.mdb, is kept in the folder the program\n"
                   "starts in: the current folder, or the one --folder or --user-folder names.\n"
                   "The report, results.html, is written beside the history in the folder\n"
                   "--folder or --user-folder names, else in the per-user folder.\n"
                   "\n") +
    exitStatusHelp();

// The parser names the program by the path it was started as, or by a
// placeholder before an application object exists (the help is printed
// before one is made): the usage line names it "quorvane" instead.
QString helpTextOf(const QCommandLineParser& parser)
{
    const QString text = parser.helpText();
    // Everything before the first " [options]" is replaced, so "Usage: ./build/quorvane [options]"
    // becomes "Usage: quorvane [options]". Without that marker the text is returned as it is.
    const qsizetype usageEnd = text.indexOf(QStringLiteral(" [options]"));
    return usageEnd < 0 ? text : QStringLiteral("Usage: quorvane") + text.mid(usageEnd);
}

// Compares the text exactly, so "01", " 2" and the empty text are no levels. The caller asks only
// when --levels was given, which is why leaving it out is accepted and "--levels=" is not.
bool isLevel(const QString& text)
{
    return text == QLatin1String("1") || text == QLatin1String("2") || text == QLatin1String("3");
}

// --schedule takes a value, but standing alone (last, or before another
// option) it asks what is scheduled: it is then given an empty one.
QStringList withScheduleValue(QStringList arguments)
{
    // Starts at 1 to pass over the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const bool last = i + 1 == arguments.size();
        // The parser would take the next argument as the value even if it is an option: in
        // "--schedule --folder DIR" it would swallow "--folder" and leave DIR as a stray argument.
        // Here that becomes "--schedule= --folder DIR", while "--schedule daily" stays as it is.
        // The entry is replaced in place, so the positions of the others do not shift.
        if (arguments.at(i) == QLatin1String("--schedule") && (last || arguments.at(i + 1).startsWith('-'))) {
            arguments[i] = QStringLiteral("--schedule=");
        }
    }
    return arguments;
}

// Starts from a fresh CommandLine, so nothing read before the refusal, such as the folder, is
// passed on.
CommandLine refuse(const QString& why)
{
    CommandLine line;
    line.action = CommandLine::Refuse;
    line.text = why + QStringLiteral("\nTry 'quorvane --help'.");
    return line;
}

// `line` arrives with the folder already filled in and is returned with the action and the
// interval added, so the schedule applies to that folder.
CommandLine scheduleCommand(const QString& when, bool withBatchOptions, CommandLine line)
{
    if (withBatchOptions) {
        return refuse(QStringLiteral("--schedule takes no --batch options, only --folder: the scheduled "
                                     "search runs --batch with the settings as they are then."));
    }
    // The empty text is a valid choice here: it is what a lone --schedule was given, and it asks
    // what is scheduled. The comparison is exact, so "Daily" is refused.
    const QStringList choices = {QString(), QStringLiteral("hourly"), QStringLiteral("daily"),
                                 QStringLiteral("weekly"), QStringLiteral("off")};
    if (!choices.contains(when)) {
        return refuse(QStringLiteral("--schedule takes hourly, daily, weekly or off, not \"%1\".").arg(when));
    }
    line.action = CommandLine::ChangeSchedule;
    line.schedule = when;
    return line;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption paths(QStringLiteral("paths"),
                                   QStringLiteral("Show where the program keeps and finds its files."));
    const QCommandLineOption batch(QStringLiteral("batch"),
                                   QStringLiteral("Run one search without a window."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("With --batch: print every fetch status too."));
    const QCommandLineOption site(QStringLiteral("site"),
                                  QStringLiteral("With --batch: an additional site to crawl (repeatable)."),
                                  QStringLiteral("ADDRESS"));
    const QCommandLineOption levels(
        QStringLiteral("levels"),
        QStringLiteral("With --batch: levels to crawl the additional sites, 1 to 3."), QStringLiteral("N"));
    const QCommandLineOption newsgroups(QStringLiteral("newsgroups"),
                                        QStringLiteral("With --batch: search the newsgroups too."));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("With --batch: print the results as JSON on standard output."));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Start in DIR, made when missing: its QVN.mdb is the history used."),
        QStringLiteral("DIR"));
    const QCommandLineOption userFolder(
        QStringLiteral("user-folder"),
        QStringLiteral("Start in the per-user folder %1, as scripts/run.sh and the desktop entry do "
                       "(--folder wins over it).")
            .arg(userProgramFolder()));
    const QCommandLineOption modernWeb(
        QStringLiteral("modern-web"),
        QStringLiteral("With --batch: search today's web (https, the search sources) this once."));
    const QCommandLineOption classicWeb(
        QStringLiteral("classic-web"),
        QStringLiteral("With --batch: search with the simple fetch and the engine catalogue this once."));
    const QCommandLineOption connections(
        QStringLiteral("connections"),
        QStringLiteral("With --batch: fetch up to N pages at once this once, 1 to %1.")
            .arg(WebAccessSettings::MaxConnections),
        QStringLiteral("N"));
    const QCommandLineOption schedule(
        QStringLiteral("schedule"),
        QStringLiteral("Run a search in the folder hourly, daily or weekly by itself, or no longer (off); "
                       "alone: show what is scheduled."),
        QStringLiteral("WHEN"));
    const QCommandLineOption evidence(
        QStringLiteral("evidence"),
        QStringLiteral("Print the page's timeline from the folder's history and export its kept copies, "
                       "with a manifest, into a new folder under evidence-exports."),
        QStringLiteral("ADDRESS"));
    parser.addOptions({help, version, paths, batch, verbose, site, levels, newsgroups, json, modernWeb,
                       classicWeb, connections, folder, userFolder, schedule, evidence});

    // parse() reports a failure to us, where process() would print a message and end the program
    // itself. An unknown option or a missing value is refused here, even when --help stands beside
    // it.
    if (!parser.parse(withScheduleValue(arguments))) {
        return refuse(parser.errorText());
    }
    CommandLine line;
    // Comes before the checks on combinations, so "--help --verbose" shows the help although
    // --verbose without --batch is refused below.
    if (parser.isSet(help)) {
        line.action = CommandLine::ShowHelp;
        line.text = helpTextOf(parser);
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::ShowVersion;
        line.text = QStringLiteral("Quorvane ") + versionText();
        return line;
    }
    // An empty name, as a script passes when its variable is unset, is refused here because an
    // empty `folder` in the result means staying in the current folder.
    if (parser.isSet(folder) && parser.value(folder).isEmpty()) {
        return refuse(QStringLiteral("--folder names a folder."));
    }
    line.folder = parser.isSet(folder)       ? parser.value(folder)
                  : parser.isSet(userFolder) ? userProgramFolder()
                                             : QString();
    // Placed after the folder is settled, so the result carries it. The checks below are not
    // reached, so other options and stray arguments beside --paths are ignored.
    if (parser.isSet(paths)) {
        line.action = CommandLine::ShowPaths;
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(QStringLiteral("Unexpected argument: ") + parser.positionalArguments().constFirst());
    }
    // The folder options are left out because they go with every action. The web mode is kept
    // apart because, without --batch, it gets a message of its own.
    const bool batchOnly = parser.isSet(verbose) || parser.isSet(site) || parser.isSet(levels) ||
                           parser.isSet(newsgroups) || parser.isSet(json) || parser.isSet(connections);
    const bool webMode = parser.isSet(modernWeb) || parser.isSet(classicWeb);
    // Looked at before --schedule, so giving both is refused with the message about --evidence.
    if (parser.isSet(evidence)) {
        if (parser.isSet(batch) || batchOnly || webMode || parser.isSet(schedule) ||
            parser.value(evidence).isEmpty()) {
            return refuse(QStringLiteral("--evidence takes an address, and only --folder beside it."));
        }
        line.action = CommandLine::ShowEvidence;
        line.evidenceAddress = parser.value(evidence);
        return line;
    }
    if (parser.isSet(schedule)) {
        return scheduleCommand(parser.value(schedule), parser.isSet(batch) || batchOnly || webMode, line);
    }
    // Without --batch the plain case returns `line` with its default action, RunWindow, and the
    // folder.
    if (!parser.isSet(batch)) {
        if (batchOnly) {
            return refuse(
                QStringLiteral("--verbose, --site, --levels, --newsgroups, --json and --connections go "
                               "with --batch."));
        }
        if (webMode) {
            return refuse(QStringLiteral("--modern-web and --classic-web go with --batch; the window "
                                         "follows Tools > Web Access..."));
        }
        return line;
    }
    if (parser.isSet(modernWeb) && parser.isSet(classicWeb)) {
        return refuse(QStringLiteral("--modern-web and --classic-web exclude each other."));
    }
    if (parser.isSet(levels) && !isLevel(parser.value(levels))) {
        return refuse(QStringLiteral("--levels takes 1, 2 or 3, not \"%1\".").arg(parser.value(levels)));
    }
    // Stays unset without --connections, which leaves the choice to the setting. With a maximum of
    // 16, "0", "17", "abc" and a number too large for an int are all refused; the last two fail in
    // toInt.
    std::optional<int> connectionCount;
    if (parser.isSet(connections)) {
        bool isNumber = false;
        const int count = parser.value(connections).toInt(&isNumber);
        if (!isNumber || count < 1 || count > WebAccessSettings::MaxConnections) {
            return refuse(QStringLiteral("--connections takes 1 to %1, not \"%2\".")
                              .arg(WebAccessSettings::MaxConnections)
                              .arg(parser.value(connections)));
        }
        connectionCount = count;
    }
    line.action = CommandLine::RunBatch;
    line.batch.connections = connectionCount;
    line.batch.verbose = parser.isSet(verbose);
    // values() gives every --site in the order typed, while value(), used for the other options,
    // gives the last one when an option is repeated.
    line.batch.sites = parser.values(site);
    line.batch.levels = parser.value(levels);
    line.batch.newsgroups = parser.isSet(newsgroups);
    line.batch.json = parser.isSet(json);
    // Both modes together were refused above, so exactly one is set here, and false means
    // --classic-web. With neither, the field stays unset.
    if (webMode) {
        line.batch.modernWeb = parser.isSet(modernWeb);
    }
    return line;
}

} // namespace qv
