#include "app/CommandLine.h"

#include "core/Version.h"

#include <QCommandLineParser>

namespace qv {

namespace {

const QString Description =
    QStringLiteral("Quorvane watches the web for mentions of your trade names.\n"
                   "\n"
                   "With --batch it runs one whole search without a window: it restores the\n"
                   "keywords, excluded sites, preferences and engine hosts from the settings\n"
                   "store, presses Start Search, saves the results back as closing the window\n"
                   "does, and prints each progress line on standard error, then the number of\n"
                   "pages in each result group. The history is kept in QVN.mdb in the current\n"
                   "folder; the report is written to results.html in the data folder.\n"
                   "Exit status: 0 when the search ran, 1 when it ran without its results\n"
                   "database, 2 for bad arguments, 3 when no search engine (or, on the modern\n"
                   "web, no search source) answered or none is turned on.");

bool isLevel(const QString& text)
{
    return text == QLatin1String("1") || text == QLatin1String("2") || text == QLatin1String("3");
}

// --schedule takes a value, but standing alone (last, or before another
// option) it asks what is scheduled: it is then given an empty one.
QStringList withScheduleValue(QStringList arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const bool last = i + 1 == arguments.size();
        if (arguments.at(i) == QLatin1String("--schedule") && (last || arguments.at(i + 1).startsWith('-'))) {
            arguments[i] = QStringLiteral("--schedule=");
        }
    }
    return arguments;
}

CommandLine refuse(const QString& why)
{
    CommandLine line;
    line.action = CommandLine::Refuse;
    line.text = why + QStringLiteral("\nTry 'quorvane --help'.");
    return line;
}

CommandLine scheduleCommand(const QString& when, bool withBatchOptions, CommandLine line)
{
    if (withBatchOptions) {
        return refuse(QStringLiteral("--schedule takes no --batch options, only --folder: the scheduled "
                                     "search runs --batch with the settings as they are then."));
    }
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

CommandLine ParseCommandLine(const QStringList& arguments)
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
    const QCommandLineOption modernWeb(
        QStringLiteral("modern-web"),
        QStringLiteral("With --batch: search today's web (https, the search sources) this once."));
    const QCommandLineOption classicWeb(
        QStringLiteral("classic-web"),
        QStringLiteral("With --batch: search with the simple fetch and the engine catalogue this once."));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("The folder to run in."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption schedule(
        QStringLiteral("schedule"),
        QStringLiteral("Run a search in the folder hourly, daily or weekly by itself, or no longer (off); "
                       "alone: show what is scheduled."),
        QStringLiteral("WHEN"));
    parser.addOptions({help, version, paths, batch, verbose, site, levels, newsgroups, modernWeb, classicWeb,
                       folder, schedule});

    if (!parser.parse(withScheduleValue(arguments))) {
        return refuse(parser.errorText());
    }
    CommandLine line;
    if (parser.isSet(help)) {
        line.action = CommandLine::ShowHelp;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::ShowVersion;
        line.text = QStringLiteral("Quorvane ") + versionText();
        return line;
    }
    if (parser.isSet(paths)) {
        line.action = CommandLine::ShowPaths;
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(QStringLiteral("Unexpected argument: ") + parser.positionalArguments().constFirst());
    }
    line.folder = parser.value(folder);
    const bool batchOnly =
        parser.isSet(verbose) || parser.isSet(site) || parser.isSet(levels) || parser.isSet(newsgroups);
    const bool webMode = parser.isSet(modernWeb) || parser.isSet(classicWeb);
    if (parser.isSet(schedule)) {
        return scheduleCommand(parser.value(schedule), parser.isSet(batch) || batchOnly || webMode, line);
    }
    if (!parser.isSet(batch)) {
        if (batchOnly) {
            return refuse(QStringLiteral("--verbose, --site, --levels and --newsgroups go with --batch."));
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
    line.action = CommandLine::RunBatch;
    line.batch.verbose = parser.isSet(verbose);
    line.batch.sites = parser.values(site);
    line.batch.levels = parser.value(levels);
    line.batch.newsgroups = parser.isSet(newsgroups);
    if (webMode) {
        line.batch.modernWeb = parser.isSet(modernWeb);
    }
    return line;
}

} // namespace qv
