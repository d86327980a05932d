/*
 * Installs the build tree into a temporary prefix through CMake's --install and runs the program
 * from there, then puts the desktop entry through its validator. Both tests start their children
 * with run(), which hands back the exit code and the output together, so a failed check can print
 * what the child said.
 */
#include "support/ChildProcess.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::test;

namespace {

struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Standard error is folded into standard output, so the checks below see warnings as well as
    // results.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const ChildOutcome outcome = awaitChild(process, 120000);
    return {outcome.exitCode, outcome.output};
}

} // namespace

class InstallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theInstalledProgramFindsItsFiles()
    {
        QTemporaryDir prefix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The install and the --paths run must not depend on a value inherited from the caller's
        // shell, so it is dropped from the copy they both get.
        environment.remove(QStringLiteral("QUORVANE_DATA_DIR"));
        const Run install = run(QStringLiteral(QUORVANE_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(QUORVANE_BUILD_DIR),
                                 QStringLiteral("--prefix"), prefix.path()},
                                environment);
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        const QDir root(prefix.path());
        for (const char* file :
             {"bin/quorvane", "libexec/quorvane/quorvane-keyring", "share/quorvane/Filecopy.avi",
              "share/quorvane/search.avi", "share/quorvane/help/index.html", "share/quorvane/icons/logo.png",
              "share/applications/quorvane.desktop", "share/icons/hicolor/scalable/apps/quorvane.svg",
              "share/icons/hicolor/48x48/apps/quorvane.png",
              "share/icons/hicolor/256x256/apps/quorvane.png"}) {
            // The path doubles as the failure message, and the first absent file ends the test.
            QVERIFY2(QFileInfo(root.filePath(QString::fromLatin1(file))).isFile(), file);
        }

        // Started from anywhere, the installed program finds what it ships
        // under its own prefix, and nothing from the build tree.
        TestFolders folders;
        const QString program = root.filePath(QStringLiteral("bin/quorvane"));
        const Run paths = run(program, {QStringLiteral("--paths")}, environment);
        QCOMPARE(paths.exitCode, 0);
        QVERIFY2(!paths.output.contains(QStringLiteral("(missing)")), qPrintable(paths.output));
        // The count is exact: a fourth mention of the shared folder fails just as a missing one
        // does. The prefix is cleaned first so that both sides spell the path alike.
        QCOMPARE(paths.output.count(QDir::cleanPath(prefix.path()) + QStringLiteral("/share/quorvane/")), 3);
        QVERIFY(!paths.output.contains(QStringLiteral(QUORVANE_BUILD_DIR)));

        // The environment is read anew here, after folders was constructed, whereas the copy used
        // above was taken before it.
        const Run batch = run(program, {QStringLiteral("--batch")}, QProcessEnvironment::systemEnvironment());
        QVERIFY2(batch.output.contains(QStringLiteral("New This Time: 0")), qPrintable(batch.output));
    }

    void theDesktopEntryIsValid()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // A machine without the validator fails the test instead of skipping it.
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is installed by scripts/setup.sh");
        const Run check = run(validator, {QStringLiteral(QUORVANE_DESKTOP_ENTRY)},
                              QProcessEnvironment::systemEnvironment());
        QCOMPARE(check.exitCode, 0);
        // Exit code 0 is not enough: an entry that passes with a printed remark fails here, on
        // either channel.
        QCOMPARE(check.output, QString());
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "InstallTest.moc"
