/*
 * Runs the real scripts/setup.sh with a folder of fake commands at the head of PATH and compares
 * the calls those fakes log with the expected text. init() resets the folder before each data row,
 * and the row then adds its own dpkg-query and id where it needs them. The script's package list,
 * less the row's absent names, becomes what the fake dpkg-query reports as installed. Settings
 * travel to the fakes in FAKE_ variables; the results come back through calls.log, the exit code
 * and standard error.
 */
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::test;

namespace {

// Stand-ins put first on PATH. apt-get and sudo log their arguments and
// apt-get answers as a held package lock does (exit 100) unless told
// otherwise; dpkg-query, when faked, knows only the packages listed in
// $FAKE_INSTALLED and lists each as installed.
const char* const FakeAptGet = R"(#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
exit "${FAKE_APT_STATUS:-100}"
)";
// Only the first argument is logged, then the whole command runs with the same environment. A call
// such as "sudo env ... apt-get ..." therefore leaves "sudo env" followed by the fake apt-get's
// own line.
const char* const FakeSudo = R"(#!/bin/sh
echo "sudo $1" >>"$FAKE_LOG"
exec "$@"
)";
// Answers 1000 whatever it is asked, so the script takes itself to be run by an ordinary user.
const char* const FakeId = R"(#!/bin/sh
echo 1000
)";
// Options are skipped, and -x compares whole lines, so "curl" is not found in a line reading
// "libcurl". One unknown name makes the exit status 1, yet the known ones are still listed.
const char* const FakeDpkgQuery = R"(#!/bin/bash
status=0
for argument in "$@"; do
    case "$argument" in -*) continue ;; esac
    if grep -qx "$argument" <<<"$FAKE_INSTALLED"; then
        echo "$argument installed"
    else
        echo "dpkg-query: no packages found matching $argument" >&2
        status=1
    fi
done
exit $status
)";

// The packages scripts/setup.sh lists, read from the script itself.
QStringList listedPackages()
{
    QFile script(QStringLiteral(QUORVANE_SOURCE_DIR "/scripts/setup.sh"));
    if (!script.open(QIODevice::ReadOnly)) {
        // The empty list makes the size check in init() fail.
        return {};
    }
    const QString text = QString::fromUtf8(script.readAll());
    // The 10 is the length of "packages=(", so reading starts just behind the bracket.
    const QStringList lines =
        text.mid(text.indexOf(QLatin1String("packages=(")) + 10).split(QLatin1Char('\n'));
    QStringList packages;
    for (const QString& line : lines) {
        // The list ends at a line holding nothing but the closing bracket.
        if (line.trimmed() == QLatin1String(")")) {
            break;
        }
        // Whatever follows a # is cut off before the split: "curl xvfb # tools" gives curl and
        // xvfb, and a line that is only a comment gives nothing.
        packages += line.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return packages;
}

} // namespace

// scripts/setup.sh finds what is installed without the package manager and
// asks apt-get only for what is missing.
class SetupScriptTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // The execute permission is what lets a shell find the fake on PATH. The file closes on
    // return, so its text is complete before a script can start it.
    bool writeFake(const QString& name, const char* text)
    {
        QFile file(m_folder.filePath(QStringLiteral("bin/") + name));
        return file.open(QIODevice::WriteOnly) && file.write(text) > 0 &&
               file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A log that was never written reads as "", which is what a row expecting no calls compares
    // with.
    QString log()
    {
        QFile file(m_folder.filePath(QStringLiteral("calls.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("bin"))));
        // All rows share one folder and the fakes append to the log, so calls of an earlier row
        // would otherwise count for this one.
        QFile::remove(m_folder.filePath(QStringLiteral("calls.log")));
        // Only some rows plant these two; a leftover would hide the machine's own command from the
        // next row.
        for (const char* name : {"dpkg-query", "id"}) {
            QFile::remove(m_folder.filePath(QStringLiteral("bin/") + QLatin1String(name)));
        }
        QVERIFY(writeFake(QStringLiteral("apt-get"), FakeAptGet));
        QVERIFY(writeFake(QStringLiteral("sudo"), FakeSudo));
        // Guards the parsing above: with an empty list the fake dpkg-query would know no package
        // at all.
        QVERIFY(listedPackages().size() > 10);
    }

    // The calls column is the entire log, so an extra call or a changed order fails the row.
    void asksOnlyForWhatIsMissing_data()
    {
        QTest::addColumn<bool>("realDpkg");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<int>("aptStatus");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("calls");

        // The machine's own package database: the setup of this build left
        // everything installed, so the lock another program holds is never met.
        QTest::newRow("all installed, lock held") << true << QStringList() << true << 100 << 0 << "";
        // The absent names stand in the order the script passes them on, since the log and the
        // "Installing:" message are both compared as joined text.
        QTest::newRow("two missing") << false << QStringList{"curl", "apprise"} << true << 0 << 0
                                     << "apt-get -o DPkg::Lock::Timeout=300 update -qq\n"
                                        "apt-get -o DPkg::Lock::Timeout=300 install -y -qq "
                                        "--no-install-recommends curl apprise\n";
        QTest::newRow("missing, not root: through sudo")
            << false << QStringList{"xvfb"} << false << 0 << 0
            << "sudo env\napt-get -o DPkg::Lock::Timeout=300 update -qq\n"
               "sudo env\napt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends xvfb\n";
        // A failing update ends the script with 1, so no install line follows it.
        QTest::newRow("missing, lock held") << false << QStringList{"xvfb"} << true << 100 << 1
                                            << "apt-get -o DPkg::Lock::Timeout=300 update -qq\n";
    }

    void asksOnlyForWhatIsMissing()
    {
        QFETCH(bool, realDpkg);
        QFETCH(QStringList, absent);
        QFETCH(bool, asRoot);
        QFETCH(int, aptStatus);
        QFETCH(int, exitCode);
        QFETCH(QString, calls);
        QStringList installed = listedPackages();
        for (const QString& package : absent) {
            installed.removeAll(package);
        }
        // With the real dpkg-query, FAKE_INSTALLED is still set below but nothing reads it.
        if (!realDpkg) {
            QVERIFY(writeFake(QStringLiteral("dpkg-query"), FakeDpkgQuery));
        }
        // A row marked asRoot plants nothing, so the machine's own id answers and the test has to
        // run as root.
        if (!asRoot) {
            QVERIFY(writeFake(QStringLiteral("id"), FakeId));
        }

        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The old PATH stays behind the fakes, because the script and the fakes still need real
        // tools such as grep.
        environment.insert(QStringLiteral("PATH"), m_folder.filePath(QStringLiteral("bin")) +
                                                       QLatin1Char(':') +
                                                       environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("FAKE_LOG"), m_folder.filePath(QStringLiteral("calls.log")));
        // One name to a line, as the fake's whole-line match requires.
        environment.insert(QStringLiteral("FAKE_INSTALLED"), installed.join(QLatin1Char('\n')));
        // Set even when it is 0, because the fake apt-get falls back to 100 without it.
        environment.insert(QStringLiteral("FAKE_APT_STATUS"), QString::number(aptStatus));
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral("bash"), {QStringLiteral(QUORVANE_SOURCE_DIR "/scripts/setup.sh")});
        const ChildOutcome outcome = awaitChild(script, 30000);

        QVERIFY2(outcome.exitCode == exitCode, qPrintable(outcome.errorOutput));
        QCOMPARE(log(), calls);
        if (!absent.isEmpty()) {
            QVERIFY2(
                outcome.errorOutput.contains(QStringLiteral("Installing: ") + absent.join(QLatin1Char(' '))),
                qPrintable(outcome.errorOutput));
        }
        // The package name is fixed: the one failing row lacks xvfb, and a new failing row with
        // another package would need this text to change.
        if (exitCode != 0) {
            QVERIFY2(outcome.errorOutput.contains(QStringLiteral("apt-get could not install: xvfb")),
                     qPrintable(outcome.errorOutput));
        }
    }
};

QTEST_GUILESS_MAIN(SetupScriptTest)
#include "SetupScriptTest.moc"
