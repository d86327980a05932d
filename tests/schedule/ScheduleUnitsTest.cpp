/*
 * Checks the texts that schedule a run: the systemd service and timer units and the crontab line.
 * Where systemd-analyze is installed, it judges the generated units; the other tests need no
 * outside program and compare strings. The same units are also read back, because the folder and
 * the frequency must be recoverable from the text.
 */
#include "schedule/ScheduleUnits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// Needed for the Frequency columns below, which QTest stores by metatype.
Q_DECLARE_METATYPE(qv::Frequency)

namespace {

// The file is closed when the function returns, so its text is on disk before another process is
// started to read it. An empty text counts as success.
bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

class ScheduleUnitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitsPassSystemdVerify_data()
    {
        // A folder made below the temporary root, so awkward characters also end up in the
        // program's path.
        QTest::addColumn<QString>("programFolder");
        // Merely written into the unit as an argument; the test does not create it.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<Frequency>("frequency");
        QTest::newRow("plain, hourly")
            << QStringLiteral("bin") << QStringLiteral("/home/u/watch") << Frequency::Hourly;
        QTest::newRow("blanks, daily")
            << QStringLiteral("my bin") << QStringLiteral("/home/u/My Watch") << Frequency::Daily;
        QTest::newRow("quotes, not ASCII, weekly")
            << QStringLiteral("Märkte") << QStringLiteral("/tmp/it's \"q\"") << Frequency::Weekly;
        QTest::newRow("specifiers and variables")
            << QStringLiteral("100% $HOME") << QStringLiteral("/tmp/%h %% $USER ${X} $$") << Frequency::Daily;
        QTest::newRow("backslashes") << QStringLiteral("bin") << QStringLiteral("/tmp/a\\%b\\ \\")
                                     << Frequency::Daily;
        QTest::newRow("semicolons") << QStringLiteral(";") << QStringLiteral("/tmp/; x ;")
                                    << Frequency::Daily;
    }

    // systemd-analyze reads the units as the manager would, offline: the
    // program must be found (so its quoted path reads back), and neither
    // unit may draw a warning (an unknown escape, a stray quote).
    void unitsPassSystemdVerify()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, folder);
        QFETCH(Frequency, frequency);
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty()) {
            QSKIP("systemd-analyze is not installed (scripts/setup.sh installs the systemd package)");
        }
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString program = root.path() + QLatin1Char('/') + programFolder + QStringLiteral("/quorvane");
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        // verify looks for an executable at the unit's program path. A copy of /bin/true satisfies
        // it, since QFile::copy keeps the permissions, and the program is not started.
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), program));
        const std::optional<QString> service = serviceUnitText(program, folder);
        QVERIFY(service);
        const QString units = root.path() + QStringLiteral("/units");
        QVERIFY(QDir().mkpath(units));
        // systemd takes the kind of a unit from the suffix of its file name, so the real unit
        // names are used. Both files share a folder, where the service can be found when the timer
        // is checked.
        const QString servicePath = units + QLatin1Char('/') + QLatin1String(ServiceUnitName);
        const QString timerPath = units + QLatin1Char('/') + QLatin1String(TimerUnitName);
        QVERIFY(writeFile(servicePath, *service));
        QVERIFY(writeFile(timerPath, timerUnitText(frequency)));

        QProcess verify;
        // Warnings go to standard error; merging puts them in the output that is tested for being
        // empty.
        verify.setProcessChannelMode(QProcess::MergedChannels);
        // Turns off the check that the manual pages named in a unit exist.
        verify.start(analyze, {QStringLiteral("verify"), QStringLiteral("--man=no"), servicePath, timerPath});
        QVERIFY(verify.waitForFinished(60000));
        const QString said = QString::fromUtf8(verify.readAll());
        // The exit code alone is not enough, as a warning need not change it. On failure the
        // message shows the service text ahead of the complaint.
        QVERIFY2(verify.exitCode() == 0 && said.isEmpty(), qPrintable(*service + said));

        QCOMPARE(serviceFolder(*service), folder);
    }

    // The counterpart of the test above: it shows that verify does look the program up, so a pass
    // there says something about the quoted path.
    void aMissingProgramFailsTheVerify()
    {
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty()) {
            QSKIP("systemd-analyze is not installed (scripts/setup.sh installs the systemd package)");
        }
        QTemporaryDir units;
        QVERIFY(units.isValid());
        const QString servicePath = units.filePath(QLatin1String(ServiceUnitName));
        // The program path lies in a new, empty folder and is not created.
        QVERIFY(writeFile(servicePath, *serviceUnitText(units.filePath(QStringLiteral("no such")), "/tmp")));
        QProcess verify;
        verify.start(analyze, {QStringLiteral("verify"), QStringLiteral("--man=no"), servicePath});
        QVERIFY(verify.waitForFinished(60000));
        QVERIFY(verify.exitCode() != 0);
    }

    void timerNamesItsFrequency_data()
    {
        QTest::addColumn<Frequency>("frequency");
        QTest::addColumn<QString>("name");
        QTest::newRow("hourly") << Frequency::Hourly << QStringLiteral("hourly");
        QTest::newRow("daily") << Frequency::Daily << QStringLiteral("daily");
        QTest::newRow("weekly") << Frequency::Weekly << QStringLiteral("weekly");
    }

    // One name has to work in three places: as the timer's calendar, as the word frequencyNamed
    // turns back into the value, and after the @ of a crontab line. For Daily that line is "@daily
    // /usr/bin/quorvane --batch --folder /w", with no quotes because the paths are plain.
    void timerNamesItsFrequency()
    {
        QFETCH(Frequency, frequency);
        QFETCH(QString, name);
        QCOMPARE(timerCalendar(timerUnitText(frequency)), name);
        QCOMPARE(frequencyNamed(name), std::optional<Frequency>(frequency));
        QCOMPARE(*crontabLine(frequency, QStringLiteral("/usr/bin/quorvane"), QStringLiteral("/w")),
                 QLatin1Char('@') + name + QStringLiteral(" /usr/bin/quorvane --batch --folder /w"));
    }

    // Units may have been edited, so the readers also meet text that the writers here would not
    // produce.
    void readingBackUnitsWrittenByHand()
    {
        // An indented assignment with blanks around the equals sign is not recognised, and the
        // result is an empty string.
        QCOMPARE(timerCalendar(QStringLiteral("[Timer]\n  OnCalendar = Mon *-*-* 03:00 \n")), QString());
        // A calendar that is none of the three names is returned unchanged rather than rejected.
        QCOMPARE(timerCalendar(QStringLiteral("[Timer]\nOnCalendar=Mon *-*-* 03:00\n")),
                 QStringLiteral("Mon *-*-* 03:00"));
        // With no --folder in the command, the answer is an empty string.
        QCOMPARE(serviceFolder(QStringLiteral("[Service]\nExecStart=/usr/bin/quorvane --batch\n")),
                 QString());
        // The folder is found by its option, not by its position at the end, and single quotes are
        // understood and removed.
        QCOMPARE(serviceFolder(QStringLiteral("[Service]\nExecStart=/q --folder '/a b' --batch\n")),
                 QStringLiteral("/a b"));
        // An unknown name gives an empty optional, not a nearest match or a default.
        QVERIFY(!frequencyNamed(QStringLiteral("monthly")));
    }
};

QTEST_GUILESS_MAIN(ScheduleUnitsTest)
#include "ScheduleUnitsTest.moc"
