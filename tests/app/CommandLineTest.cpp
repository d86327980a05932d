/*
 * Checks how a command line is turned into an action with its options, by calling parseCommandLine
 * and reading the CommandLine it returns. Most checks are table driven: a slot whose name ends in
 * _data fills rows, and QTest runs the slot of the same name once for each row. Those slots put
 * the program name in front of the row's arguments, as an argument list has it, and then compare
 * the action and the fields that belong to it. Two further tests read the help text, one of them
 * holding it against the HTML help page. No state passes from one test to another.
 */
#include "app/CommandLine.h"

#include "core/UserFolders.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace qv;

// Lets QTest keep the enum as a column value, which addColumn and QFETCH need. The macro belongs
// at global scope, so the type is written with its namespace.
Q_DECLARE_METATYPE(qv::CommandLine::Action)

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::newRow("nothing: the window") << QStringList{} << CommandLine::RunWindow;
        QTest::newRow("batch") << QStringList{QStringLiteral("--batch")} << CommandLine::RunBatch;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << CommandLine::ShowHelp;
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << CommandLine::ShowVersion;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << CommandLine::Refuse;
        QTest::newRow("stray argument")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("x")} << CommandLine::Refuse;
        QTest::newRow("site without batch")
            << QStringList{QStringLiteral("--site"), QStringLiteral("http://h/")} << CommandLine::Refuse;
        QTest::newRow("json without batch") << QStringList{QStringLiteral("--json")} << CommandLine::Refuse;
        QTest::newRow("site without its address")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--site")} << CommandLine::Refuse;
        // The value is well formed here and fails on its range alone: 4 is refused, while
        // batchOptions shows 2 accepted.
        QTest::newRow("levels out of range")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--levels"), QStringLiteral("4")}
            << CommandLine::Refuse;
        // An equals sign with nothing after it counts as a missing value, not as a request for the
        // current folder.
        QTest::newRow("folder without its name")
            << QStringList{QStringLiteral("--folder=")} << CommandLine::Refuse;
        QTest::newRow("levels not a number")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--levels=two")} << CommandLine::Refuse;
        QTest::newRow("schedule unknown frequency")
            << QStringList{QStringLiteral("--schedule"), QStringLiteral("monthly")} << CommandLine::Refuse;
        QTest::newRow("schedule with batch")
            << QStringList{QStringLiteral("--schedule"), QStringLiteral("daily"), QStringLiteral("--batch")}
            << CommandLine::Refuse;
        // The frequency is valid, so what is refused is --site, which needs --batch and cannot
        // accompany a schedule.
        QTest::newRow("schedule with a batch option")
            << QStringList{QStringLiteral("--schedule=daily"), QStringLiteral("--site"), QStringLiteral("h")}
            << CommandLine::Refuse;
        // --schedule may stand without a frequency before another option, as scheduleOptions_data
        // shows, so the refusal comes from --folder lacking its value.
        QTest::newRow("folder without its name")
            << QStringList{QStringLiteral("--schedule"), QStringLiteral("--folder")} << CommandLine::Refuse;
        QTest::newRow("evidence") << QStringList{QStringLiteral("--evidence"),
                                                 QStringLiteral("http://a.example/")}
                                  << CommandLine::ShowEvidence;
        QTest::newRow("evidence in a folder")
            << QStringList{QStringLiteral("--evidence"), QStringLiteral("http://a.example/"),
                           QStringLiteral("--folder"), QStringLiteral("/tmp/x")}
            << CommandLine::ShowEvidence;
        // The address is given, so this row is about two modes on one line, not about a missing
        // value.
        QTest::newRow("evidence with batch")
            << QStringList{QStringLiteral("--evidence"), QStringLiteral("http://a.example/"),
                           QStringLiteral("--batch")}
            << CommandLine::Refuse;
        QTest::newRow("evidence without its address")
            << QStringList{QStringLiteral("--evidence")} << CommandLine::Refuse;
    }

    // Checks the action for each row; a refusal must also carry a text that points the user to
    // --help. A failed QCOMPARE leaves the slot at once, so the text is examined only when the
    // action was right.
    void actions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("quorvane")} + arguments);
        QCOMPARE(line.action, action);
        if (action == CommandLine::Refuse) {
            QVERIFY(line.text.contains(QStringLiteral("--help")));
        }
    }

    void startFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        // The null QString compares equal to an empty one, so the row accepts either as "no folder
        // named".
        QTest::newRow("plainly: the current one") << QStringList{} << QString();
        // A relative name is expected back as typed: "runs" stays "runs" and is not resolved to a
        // full path.
        QTest::newRow("named, for the window")
            << QStringList{QStringLiteral("--folder"), QStringLiteral("runs")} << QStringLiteral("runs");
        QTest::newRow("named, for a batch run")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--folder=/srv/q")}
            << QStringLiteral("/srv/q");
        // The expected path depends on the user running the test, so it is asked of the same
        // function and not spelled out.
        QTest::newRow("the per-user folder")
            << QStringList{QStringLiteral("--user-folder")} << userProgramFolder();
        QTest::newRow("a named folder wins")
            << QStringList{QStringLiteral("--user-folder"), QStringLiteral("--folder"),
                           QStringLiteral("/srv/q")}
            << QStringLiteral("/srv/q");
    }

    void startFolder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("quorvane")} + arguments);
        // Comes before the folder check because a refused line with an empty folder would
        // otherwise pass the first row.
        QVERIFY(line.action == CommandLine::RunWindow || line.action == CommandLine::RunBatch);
        QCOMPARE(line.folder, folder);
    }

    // The help page that ships with the program covers every option the
    // program knows, and what the window's menus add to the tabs.
    void theHelpPageCoversEveryOptionAndTheMenus()
    {
        // The macro has to expand to a string literal, since QStringLiteral builds its string at
        // compile time.
        QFile page(QStringLiteral(QUORVANE_HELP_PAGE));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        // The options are gathered from the help text and not listed here, so one added to that
        // text must also appear in the page before this test passes again.
        const QString help = parseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--help")}).text;
        // An option counts only at the start of the text or after white space, and the capture
        // ends at the first character that is not a lower-case letter or hyphen: "--folder <DIR>"
        // yields "--folder".
        const QRegularExpression option(QStringLiteral("(?:^|\\s)(--[a-z-]+)"));
        QStringList options;
        for (const QRegularExpressionMatch& match : option.globalMatch(help)) {
            options << match.captured(1);
        }
        // Proves that the pattern found options; with an empty list the loop below would pass
        // without checking anything.
        QVERIFY(options.contains(QStringLiteral("--modern-web")));
        for (const QString& name : options) {
            // The closing tag is left out of the search so that the page may write a value after
            // the name inside the same element.
            QVERIFY2(text.contains(QStringLiteral("<code>") + name), qPrintable(name));
        }
        for (const char* heading : {"Tools menu", "Today's web", "Schedule", "Notifications"}) {
            QVERIFY2(text.contains(QStringLiteral("<h2>") + QLatin1String(heading)), heading);
        }
        // These are matched character for character, so the page must write three full stops and
        // not a single ellipsis character.
        for (const char* entry : {"Export Results...", "Web Access...", "Search Sources...", "Schedule...",
                                  "Notifications...", "Pages found before"}) {
            QVERIFY2(text.contains(QLatin1String(entry)), entry);
        }
    }

    // The help names the program and every exit status it uses.
    void helpNamesTheProgramAndItsExitStatuses()
    {
        const QString help = parseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--help")}).text;
        QVERIFY(help.startsWith(QStringLiteral("Usage: quorvane [options]\n")));
        // The blanks around the one-digit statuses keep them from matching inside longer numbers:
        // "  1 " is not found in "129" or "130".
        for (const char* status : {"  0 ", "  1 ", "  2 ", "  3 ", "  4 ", "129", "130", "131", "143"}) {
            QVERIFY2(help.contains(QLatin1String(status)), status);
        }
        QVERIFY(help.contains(QStringLiteral("--folder <DIR>")));
    }

    // Gives values both as a separate argument and after an equals sign, then parses a bare
    // --batch to show what the same fields hold when nothing is set.
    void batchOptions()
    {
        const CommandLine line =
            parseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--batch"), QStringLiteral("--site"),
                              QStringLiteral("http://a/"), QStringLiteral("--site=b.example"),
                              QStringLiteral("--levels"), QStringLiteral("2"), QStringLiteral("--newsgroups"),
                              QStringLiteral("--verbose"), QStringLiteral("--json")});
        QCOMPARE(line.action, CommandLine::RunBatch);
        // A repeated --site adds to the list instead of replacing it, and the order of the command
        // line is kept.
        QCOMPARE(line.batch.sites, (QStringList{QStringLiteral("http://a/"), QStringLiteral("b.example")}));
        // The level stays text, so an empty string can mean that none was given, as the plain run
        // below expects.
        QCOMPARE(line.batch.levels, QStringLiteral("2"));
        QVERIFY(line.batch.newsgroups);
        QVERIFY(line.batch.verbose);
        QVERIFY(line.batch.json);

        const CommandLine plain = parseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--batch")});
        QVERIFY(plain.folder.isEmpty());
        QVERIFY(plain.batch.sites.isEmpty());
        QVERIFY(plain.batch.levels.isEmpty());
        QVERIFY(!plain.batch.newsgroups);
        QVERIFY(!plain.batch.verbose);
        QVERIFY(!plain.batch.json);
    }

    // --connections N overrides the setting for one batch run: 1 to 16, and
    // only with --batch; without it the run follows the setting.
    void connections_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<int>("connections"); // 0: unset
        const QString batch = QStringLiteral("--batch");
        const QString option = QStringLiteral("--connections");
        QTest::newRow("unset") << QStringList{batch} << CommandLine::RunBatch << 0;
        QTest::newRow("one") << QStringList{batch, option, QStringLiteral("1")} << CommandLine::RunBatch << 1;
        // The option stands before --batch here, so whether it is allowed can be decided only once
        // the whole line has been read.
        QTest::newRow("sixteen, with =")
            << QStringList{QStringLiteral("--connections=16"), batch} << CommandLine::RunBatch << 16;
        QTest::newRow("ten") << QStringList{batch, option, QStringLiteral("10")} << CommandLine::RunBatch
                             << 10;
        // In the refused rows the last column merely fills its place: connections() compares the
        // number only for a batch run.
        QTest::newRow("zero") << QStringList{batch, option, QStringLiteral("0")} << CommandLine::Refuse << 0;
        QTest::newRow("seventeen") << QStringList{batch, option, QStringLiteral("17")} << CommandLine::Refuse
                                   << 0;
        // The equals sign ties -2 to the option, so the row tests the range and not whether a
        // leading dash starts a new option.
        QTest::newRow("negative") << QStringList{batch, QStringLiteral("--connections=-2")}
                                  << CommandLine::Refuse << 0;
        QTest::newRow("text") << QStringList{batch, option, QStringLiteral("many")} << CommandLine::Refuse
                              << 0;
        // Refused, not rounded: both 2 and 3 would lie within the range.
        QTest::newRow("a fraction") << QStringList{batch, option, QStringLiteral("2.5")}
                                    << CommandLine::Refuse << 0;
        QTest::newRow("without its number") << QStringList{batch, option} << CommandLine::Refuse << 0;
        QTest::newRow("without --batch")
            << QStringList{option, QStringLiteral("4")} << CommandLine::Refuse << 0;
    }

    void connections()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(int, connections);
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("quorvane")} + arguments);
        QCOMPARE(line.action, action);
        if (action == CommandLine::RunBatch) {
            // Zero can stand for "unset" because it is refused as a value, so the two cases cannot
            // be confused.
            QCOMPARE(line.batch.connections.value_or(0), connections);
        } else {
            // The text must name the option, which shows that the line was refused over the
            // connections and not for some unrelated reason.
            QVERIFY2(line.text.contains(QStringLiteral("connections")), qPrintable(line.text));
        }
    }

    // --schedule alone (last, or before another option) asks what is scheduled.
    void scheduleOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QString>("folder");
        const QString s = QStringLiteral("--schedule");
        const QString f = QStringLiteral("--folder");
        QTest::newRow("alone") << QStringList{s} << QString() << QString();
        // The word after --schedule is another option, so it is not taken as the frequency, and
        // --folder still gets its own value "w".
        QTest::newRow("alone, before the folder")
            << QStringList{s, f, QStringLiteral("w")} << QString() << QStringLiteral("w");
        QTest::newRow("daily") << QStringList{s, QStringLiteral("daily")} << QStringLiteral("daily")
                               << QString();
        // The folder arrives as one argument and must come back whole, blank included.
        QTest::newRow("hourly with = and a folder with blanks")
            << QStringList{QStringLiteral("--schedule=hourly"), f, QStringLiteral("my watch")}
            << QStringLiteral("hourly") << QStringLiteral("my watch");
        QTest::newRow("folder first, weekly")
            << QStringList{QStringLiteral("--folder=/w"), s, QStringLiteral("weekly")}
            << QStringLiteral("weekly") << QStringLiteral("/w");
        // "off" travels in the same field as the frequencies, so whoever reads the schedule must
        // tell it apart from them.
        QTest::newRow("off") << QStringList{s, QStringLiteral("off")} << QStringLiteral("off") << QString();
    }

    void scheduleOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, schedule);
        QFETCH(QString, folder);
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("quorvane")} + arguments);
        // Asking what is scheduled gives the same action as changing it; only the empty schedule
        // text tells the two apart.
        QCOMPARE(line.action, CommandLine::ChangeSchedule);
        QCOMPARE(line.schedule, schedule);
        QCOMPARE(line.folder, folder);
    }
};

// Supplies main() with a QCoreApplication, so the test runs without a display. The moc file is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
