#include "app/CommandLine.h"

#include "core/UserFolders.h"

#include <QTest>

using namespace qv;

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
        QTest::newRow("site without its address")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--site")} << CommandLine::Refuse;
        QTest::newRow("levels out of range")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--levels"), QStringLiteral("4")}
            << CommandLine::Refuse;
        QTest::newRow("folder without its name")
            << QStringList{QStringLiteral("--folder=")} << CommandLine::Refuse;
        QTest::newRow("levels not a number")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--levels=two")} << CommandLine::Refuse;
    }

    void actions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("quorvane")} + arguments);
        QCOMPARE(line.action, action);
        if (action == CommandLine::Refuse) {
            QVERIFY(line.text.contains(QStringLiteral("--help")));
        }
    }

    void startFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plainly: the current one") << QStringList{} << QString();
        QTest::newRow("named, for the window")
            << QStringList{QStringLiteral("--folder"), QStringLiteral("runs")} << QStringLiteral("runs");
        QTest::newRow("named, for a batch run")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("--folder=/srv/q")}
            << QStringLiteral("/srv/q");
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
        const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("quorvane")} + arguments);
        QVERIFY(line.action == CommandLine::RunWindow || line.action == CommandLine::RunBatch);
        QCOMPARE(line.folder, folder);
    }

    // The help names the program and every exit status it uses.
    void helpNamesTheProgramAndItsExitStatuses()
    {
        const QString help = ParseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--help")}).text;
        QVERIFY(help.startsWith(QStringLiteral("Usage: quorvane [options]\n")));
        for (const char* status : {"  0 ", "  1 ", "  2 ", "  3 ", "  4 ", "129", "130", "131", "143"}) {
            QVERIFY2(help.contains(QLatin1String(status)), status);
        }
        QVERIFY(help.contains(QStringLiteral("--folder <DIR>")));
    }

    void batchOptions()
    {
        const CommandLine line = ParseCommandLine(
            {QStringLiteral("quorvane"), QStringLiteral("--batch"), QStringLiteral("--site"),
             QStringLiteral("http://a/"), QStringLiteral("--site=b.example"), QStringLiteral("--levels"),
             QStringLiteral("2"), QStringLiteral("--newsgroups"), QStringLiteral("--verbose")});
        QCOMPARE(line.action, CommandLine::RunBatch);
        QCOMPARE(line.batch.sites, (QStringList{QStringLiteral("http://a/"), QStringLiteral("b.example")}));
        QCOMPARE(line.batch.levels, QStringLiteral("2"));
        QVERIFY(line.batch.newsgroups);
        QVERIFY(line.batch.verbose);

        const CommandLine plain = ParseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--batch")});
        QVERIFY(plain.batch.sites.isEmpty());
        QVERIFY(plain.batch.levels.isEmpty());
        QVERIFY(!plain.batch.newsgroups);
        QVERIFY(!plain.batch.verbose);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
