#include "shell/DesktopOpener.h"

#include "WindowHarness.h"
#include "shell/Dialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::test;

// View Full Report and Help > Help.. open their file through the desktop's
// xdg-open, here a stand-in first on PATH, and say so when it fails.
class DesktopOpenerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowHarness> m_harness;
    WindowHarness& h() { return *m_harness; }
    QTemporaryDir m_bin;
    QByteArray m_path;

    // An xdg-open that notes the file it was given, says `said` on standard
    // error and ends with `status`.
    bool installXdgOpen(int status, const QByteArray& said)
    {
        QFile program(m_bin.filePath(QStringLiteral("xdg-open")));
        const QByteArray marker = m_bin.filePath(QStringLiteral("given")).toLocal8Bit();
        return program.open(QIODevice::WriteOnly) &&
               program.write("#!/bin/sh\necho \"$1\" > '" + marker + "'\necho '" + said + "' >&2\nexit " +
                             QByteArray::number(status) + "\n") > 0 &&
               program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString given()
    {
        QFile file(m_bin.filePath(QStringLiteral("given")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
    }

    // Opens the window, writes a report, and chooses the command.
    QString openBy(const QString& command)
    {
        h().open();
        const QString report = h().program().reportPath();
        QDir().mkpath(QFileInfo(report).path());
        QFile file(report);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("<table></table>\r\n");
        }
        file.close();
        if (command == QLatin1String("help")) {
            h().window().findChild<QAction*>(QStringLiteral("mnuHelpContents"))->trigger();
            return QFileInfo(QStringLiteral(QUORVANE_TEST_DATA_DIR "/help/index.html")).absoluteFilePath();
        }
        QTest::mouseClick(h().find<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
        return report;
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<WindowHarness>();
        DesktopOpener::useUrlHandlers(false);
        QFile::remove(m_bin.filePath(QStringLiteral("given")));
        m_path = qgetenv("PATH");
        qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);
    }

    void cleanup()
    {
        qputenv("PATH", m_path);
        m_harness.reset();
    }

    void aFailedOpenIsSaidNamingTheFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // "" when nothing is said
        QTest::newRow("report, opened") << "report" << 0 << "";
        QTest::newRow("report, no program")
            << "report" << 3
            << "The report could not be opened: no program to open it was found (xdg-open: no method "
               "available for opening it). It is the file %1; open it in a browser yourself.";
        QTest::newRow("help, program failed")
            << "help" << 4
            << "The help page could not be opened: the program that should open it failed (xdg-open: no "
               "method available for opening it). It is the file %1; open it in a browser yourself.";
        QTest::newRow("help, opened") << "help" << 0 << "";
    }

    void aFailedOpenIsSaidNamingTheFile()
    {
        QFETCH(QString, command);
        QFETCH(int, status);
        QFETCH(QString, said);
        QVERIFY(installXdgOpen(status, "xdg-open: no method available for opening it"));
        const QString file = openBy(command);
        QTRY_COMPARE(given(), file);
        if (said.isEmpty()) {
            QTest::qWait(200); // the stand-in has ended: nothing comes after it
            QCOMPARE(Dialogs::shownMessages(), QStringList());
            return;
        }
        QTRY_COMPARE(Dialogs::shownMessages(), QStringList{QStringLiteral("Quorvane: ") + said.arg(file)});
    }

    // Without xdg-open, Qt's platform services try; the offscreen platform
    // has none to open a file, which is said as well.
    void withoutXdgOpenThePlatformTries()
    {
        QFile::remove(m_bin.filePath(QStringLiteral("xdg-open")));
        qputenv("PATH", m_bin.path().toLocal8Bit());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file")); // the harness's recorder
        const QString file = openBy(QStringLiteral("report"));
        QCOMPARE(
            Dialogs::shownMessages(),
            QStringList{QStringLiteral("Quorvane: The report could not be opened: the desktop has no program "
                                       "to open it. It is the file %1; open it in a browser yourself.")
                            .arg(file)});
    }
};

QTEST_MAIN(DesktopOpenerTest)
#include "DesktopOpenerTest.moc"
