/*
 * Checks that a list of words survives being written as a systemd command line and as a crontab
 * command field. The systemd form is compared with exact expected text and also read back into
 * words. The crontab form is put to real use: asCronRunsIt imitates cron's treatment of the field,
 * /bin/sh runs the result, and a small script made in initTestCase prints the words it received.
 * Both writers return an optional, which is empty when the words cannot be written.
 */
#include "schedule/CommandQuoting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// What cron hands to sh -c, and to the command's standard input, as
// crontab(5) and cron's own code have it: an unescaped '%' ends the command
// (what follows is the input, each further '%' a line break), "\%" is a
// '%', and a backslash before anything else stays as it is.
struct CronCommand
{
    QString command;
    QString input;
};

// For the field a\%b%x%y the command is a%b and the input is x, a line break and y.
CronCommand asCronRunsIt(const QString& field)
{
    CronCommand split;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            // The character after a backslash is consumed together with it. In \\% the two
            // backslashes are therefore kept as a pair, and the percent sign after them counts as
            // unescaped and ends the command.
            const QChar next = field.at(++i);
            if (next != QLatin1Char('%')) {
                split.command += c;
            }
            split.command += next;
        } else if (c == QLatin1Char('%')) {
            split.input = field.mid(i + 1).replace(QLatin1Char('%'), QLatin1Char('\n'));
            break;
        } else {
            // A backslash at the very end of the field also arrives here, having no next
            // character, and is kept.
            split.command += c;
        }
    }
    return split;
}

// Folders that each break a naive quoting somewhere.
void addAwkwardFolders()
{
    // Shared by the systemd and the crontab round trip, so a folder added here is tried against
    // both kinds of quoting.
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("/home/u/watch");
    QTest::newRow("blanks") << QStringLiteral("/home/u/My Trade  Names");
    QTest::newRow("double quotes") << QStringLiteral("/tmp/say \"hi\"");
    QTest::newRow("single quote") << QStringLiteral("/tmp/it's");
    // Percent is special twice: it ends the command in a crontab and starts a specifier such as %n
    // in a unit.
    QTest::newRow("percent signs") << QStringLiteral("/tmp/100% sure %n %%");
    QTest::newRow("dollars") << QStringLiteral("/tmp/$HOME ${USER} $$");
    // The path holds a backslash followed by the letter n, not a line break; real control
    // characters are tested separately, as they are refused.
    QTest::newRow("backslashes") << QStringLiteral("/tmp/back\\slash \\n");
    QTest::newRow("backslash before percent") << QStringLiteral("/tmp/a\\%b");
    // If left unescaped, this backslash would escape the closing double quote.
    QTest::newRow("trailing backslash") << QStringLiteral("/tmp/end\\");
    QTest::newRow("shell and unit syntax") << QStringLiteral("/tmp/; ls | x & `id` $(id) *? ~ #");
    QTest::newRow("leading blank, trailing blank") << QStringLiteral("/tmp/ x ");
    QTest::newRow("not ASCII") << QStringLiteral("/tmp/Märkte 商标");
}

} // namespace

class CommandQuotingTest : public QObject
{
    Q_OBJECT

private:
    // Holds the script for the whole run and is deleted with the test object.
    QTemporaryDir m_root;
    QString m_printArguments;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // The stand-in program sits where a blank and a quote need quoting too.
        const QString folder = m_root.path() + QStringLiteral("/bin dir 'x'");
        QVERIFY(QDir().mkpath(folder));
        m_printArguments = folder + QStringLiteral("/print arguments");
        QFile script(m_printArguments);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each word is printed with a NUL after it. No argument can contain a NUL, so words
        // holding blanks can still be told apart when the output is split.
        script.write("#!/bin/sh\nfor word; do printf '%s\\0' \"$word\"; done\n");
        // Closing flushes the text to disk, and Linux refuses to execute a file that is still open
        // for writing.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }

    void unitWordsReadBackAsWritten_data() { addAwkwardFolders(); }

    // Reading back shows that writer and reader agree, but not that systemd would; the exact
    // spellings are pinned by the next test.
    void unitWordsReadBackAsWritten()
    {
        QFETCH(QString, folder);
        const QStringList words = {QStringLiteral("/usr/bin/quorvane"), QStringLiteral("--folder"), folder};
        const std::optional<QString> line = unitCommandLine(words);
        QVERIFY(line);
        QCOMPARE(unitCommandWords(*line), words);
    }

    void unitQuotingDoublesSpecifiersAndVariables_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain stays bare") << QStringLiteral("/a/b-c_d.e") << QStringLiteral("/a/b-c_d.e");
        QTest::newRow("blank") << QStringLiteral("a b") << QStringLiteral("\"a b\"");
        QTest::newRow("specifier") << QStringLiteral("%h") << QStringLiteral("\"%%h\"");
        QTest::newRow("variable") << QStringLiteral("$HOME") << QStringLiteral("\"$$HOME\"");
        // The word is a, a quote and a backslash. The last two each gain a backslash, and the
        // whole is put in double quotes.
        QTest::newRow("quote and backslash") << QStringLiteral("a\"\\") << QStringLiteral("\"a\\\"\\\\\"");
        // systemd takes a bare semicolon standing as its own word for a separator between
        // commands, hence the quotes.
        QTest::newRow("lone semicolon") << QStringLiteral(";") << QStringLiteral("\";\"");
        // Without the pair of quotes an empty word would vanish from the line.
        QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    }

    void unitQuotingDoublesSpecifiersAndVariables()
    {
        QFETCH(QString, word);
        QFETCH(QString, written);
        const QString program = QStringLiteral("/usr/bin/quorvane");
        QCOMPARE(unitCommandLine({program, word}),
                 std::optional<QString>(program + QLatin1Char(' ') + written));
    }

    // The program's path is not searched for variables, and may hold no quote
    // nor backslash at all.
    void unitProgramPaths_data()
    {
        QTest::addColumn<QString>("program");
        // An empty string here means that unitCommandLine must refuse the program.
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/quorvane") << QStringLiteral("/usr/bin/quorvane");
        // The percent sign is doubled as in any other word, but the dollar stays single, unlike in
        // an argument.
        QTest::newRow("blank, percent, dollar")
            << QStringLiteral("/opt/100% $x/quorvane") << QStringLiteral("\"/opt/100%% $x/quorvane\"");
        QTest::newRow("single quote") << QStringLiteral("/opt/it's/quorvane") << QString();
        QTest::newRow("double quote") << QStringLiteral("/opt/\"q\"/quorvane") << QString();
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/quorvane") << QString();
    }

    void unitProgramPaths()
    {
        QFETCH(QString, program);
        QFETCH(QString, written);
        const std::optional<QString> line = unitCommandLine({program, QStringLiteral("--batch")});
        if (written.isEmpty()) {
            QVERIFY(!line);
            // The refusal belongs to the unit form: the same path can still be written for cron,
            // where shell quoting applies.
            QVERIFY(crontabCommand({program}));
            return;
        }
        QCOMPARE(line, std::optional<QString>(written + QStringLiteral(" --batch")));
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(unitCommandWords(*line), (QStringList{program, QStringLiteral("--batch")}));
    }

    void crontabCommandRunsAsWritten_data() { addAwkwardFolders(); }

    // The command field goes through cron's '%' handling, then sh -c, to a
    // program that prints the words it was given.
    void crontabCommandRunsAsWritten()
    {
        QFETCH(QString, folder);
        const QStringList arguments = {QStringLiteral("--batch"), QStringLiteral("--folder"), folder};
        // The script's own path has a blank and single quotes in it, so the program word is put to
        // the test along with the folder.
        const std::optional<QString> field = crontabCommand(QStringList{m_printArguments} + arguments);
        QVERIFY(field);
        const CronCommand cron = asCronRunsIt(*field);
        // Any input would mean that a percent sign was left unescaped and cut the command short.
        QCOMPARE(cron.input, QString());

        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), cron.command});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
        QStringList printed = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
        QCOMPARE(printed.takeLast(), QString()); // after the last word's NUL
        // The shell's word loop leaves out the program name, so the output is compared with the
        // arguments alone.
        QCOMPARE(printed, arguments);
    }

    void controlCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("line break") << QStringLiteral("/tmp/a\nb");
        QTest::newRow("carriage return") << QStringLiteral("/tmp/a\rb");
        QTest::newRow("tab") << QStringLiteral("/tmp/a\tb");
        QTest::newRow("delete") << QStringLiteral("/tmp/a\x7f");
    }

    // Unit files and crontabs are read line by line, so a line break in a word would end the entry
    // early. Tab and delete are refused in the same way, by both writers.
    void controlCharactersAreRefused()
    {
        QFETCH(QString, folder);
        const QStringList words = {QStringLiteral("/usr/bin/quorvane"), folder};
        QVERIFY(holdsControlCharacter(folder));
        QVERIFY(!unitCommandLine(words));
        QVERIFY(!crontabCommand(words));
    }
};

QTEST_GUILESS_MAIN(CommandQuotingTest)
#include "CommandQuotingTest.moc"
