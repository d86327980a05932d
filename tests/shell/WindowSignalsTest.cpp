#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace qv;
using namespace qv::test;

// The window program as a child process on the offscreen platform, ended by
// the signals that end a desktop program: it closes as its close button
// closes it, saves, and exits with 128 + the signal's number.
class WindowSignalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSignalClosesAndSaves_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalClosesAndSaves()
    {
        QFETCH(int, signal);
        TestFolders folders;
        {
            SettingsStore store;
            MainForm form;
            EngineHosts hosts;
            form.trademarks.append(QStringLiteral("acme"));
            saveSettings(store, form, hosts, nullptr); // no window geometry: only the window writes it
            QVERIFY(store.sync());
        }
        QProcess window;
        window.setWorkingDirectory(folders.work());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(QUORVANE_BINARY), {});
        QVERIFY(window.waitForStarted());
        // The database is opened once the window's signal handling is in place.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folders.work() + QStringLiteral("/QVN.mdb")), 20000);
        QVERIFY2(signalRunningChild(window, signal), "the window ended before the signal");
        const ChildOutcome outcome = awaitChild(window, 20000);

        QCOMPARE(outcome.exitCode, 128 + signal);
        SettingsStore store;
        QVERIFY(!store.ReadSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QString()).isEmpty());
        ListModel keywords(QStringLiteral("trademarks"));
        store.LoadListSetting(keywords, QStringLiteral("trademarks"));
        QCOMPARE(keywords.entries(), QStringList{QStringLiteral("acme")});
    }
};

QTEST_GUILESS_MAIN(WindowSignalsTest)
#include "WindowSignalsTest.moc"
