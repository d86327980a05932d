/*
 * Checks which base folders userConfigHome() and userDataHome() derive from XDG_CONFIG_HOME,
 * XDG_DATA_HOME and HOME, and what userFoldersProblem() says when these do not suffice. The cases
 * change the environment of the test process itself, so it is shared state: initTestCase() sets
 * HOME for the whole run, and the cases set the XDG variables they need. Qt Test runs them in the
 * order of declaration, which keeps the case that makes an application object behind those that
 * must run without one.
 */
#include "core/UserFolders.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// Runs without a QCoreApplication, as the program's earliest callers do
// (`--paths`, `--help`); the last case makes one and asks again.
class UserFoldersTest : public QObject
{
    Q_OBJECT

private:
    // Serves as HOME for the run, so the fallback folders have a known place apart from the real
    // user's home.
    QTemporaryDir m_home;
    QByteArray m_previousHome;

    // An empty array sets the variable to an empty text; removing it altogether takes qunsetenv(),
    // which is a case of its own below.
    static void setBoth(const QByteArray& config, const QByteArray& data)
    {
        qputenv("XDG_CONFIG_HOME", config);
        qputenv("XDG_DATA_HOME", data);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_previousHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    void cleanupTestCase() { qputenv("HOME", m_previousHome); }

    void absoluteValuesAreTakenAsTheyStand()
    {
        QVERIFY(!QCoreApplication::instance());
        setBoth("/somewhere/config", "/elsewhere/data");
        QCOMPARE(userConfigHome(), QStringLiteral("/somewhere/config"));
        QCOMPARE(userDataHome(), QStringLiteral("/elsewhere/data"));
    }

    void unsetValuesFallBackBelowTheHomeFolder()
    {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(userConfigHome(), m_home.path() + QStringLiteral("/.config"));
        QCOMPARE(userDataHome(), m_home.path() + QStringLiteral("/.local/share"));
    }

    void emptyValuesCountAsUnset()
    {
        setBoth("", "");
        QCOMPARE(userConfigHome(), m_home.path() + QStringLiteral("/.config"));
        QCOMPARE(userDataHome(), m_home.path() + QStringLiteral("/.local/share"));
    }

    // A relative value is ignored, not resolved against the working folder, so the answer does not
    // depend on where the program was started.
    void relativeValuesCountAsUnset()
    {
        setBoth("relative/config", "relative/data");
        QCOMPARE(userConfigHome(), m_home.path() + QStringLiteral("/.config"));
        QCOMPARE(userDataHome(), m_home.path() + QStringLiteral("/.local/share"));
    }

    void withoutHomeTheMissingFoldersAreNamed_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("missing"); // "" when both folders are known
        // With a HOME both fallbacks exist, so empty XDG variables are no problem.
        QTest::newRow("HOME set") << m_home.path().toLocal8Bit() << QByteArray() << QByteArray() << "";
        QTest::newRow("nothing set")
            << QByteArray() << QByteArray() << QByteArray()
            << "XDG_CONFIG_HOME (for the settings) nor XDG_DATA_HOME (for the report)";
        QTest::newRow("relative XDG folders count as unset")
            << QByteArray() << QByteArray("cfg") << QByteArray("data")
            << "XDG_CONFIG_HOME (for the settings) nor XDG_DATA_HOME (for the report)";
        // Only the folder that cannot be found is named: the settings have their place, the report
        // has none.
        QTest::newRow("settings folder only") << QByteArray() << QByteArray("/somewhere/config")
                                              << QByteArray() << "XDG_DATA_HOME (for the report)";
        QTest::newRow("both XDG folders")
            << QByteArray() << QByteArray("/somewhere/config") << QByteArray("/elsewhere/data") << "";
    }

    // Qt would put both folders below the root; the program is told instead.
    void withoutHomeTheMissingFoldersAreNamed()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, data);
        QFETCH(QString, missing);
        qputenv("HOME", home);
        setBoth(config, data);
        const QString problem = userFoldersProblem();
        // HOME is put back before the checks, because a failing QCOMPARE leaves the function at
        // once and the later cases would run without a home.
        qputenv("HOME", m_home.path().toLocal8Bit());
        if (missing.isEmpty()) {
            QCOMPARE(problem, QString());
        } else {
            QCOMPARE(problem,
                     QStringLiteral("HOME is not set, nor %1, so there is no folder to keep them in; "
                                    "set HOME and start again.")
                         .arg(missing));
        }
    }

    void theApplicationsNameIsNotAppended()
    {
        // QCoreApplication keeps references to argc and argv, so they are declared before it and
        // outlive it.
        int argc = 1;
        char name[] = "test_core_user_folders";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        // With these names set, Qt's folders for an application's own files would end in
        // Org/Quorvane; the answers below must still stop at the base folders.
        QCoreApplication::setOrganizationName(QStringLiteral("Org"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        setBoth("/somewhere/config", "/elsewhere/data");
        QCOMPARE(userConfigHome(), QStringLiteral("/somewhere/config"));
        QCOMPARE(userDataHome(), QStringLiteral("/elsewhere/data"));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(userConfigHome(), m_home.path() + QStringLiteral("/.config"));
        QCOMPARE(userDataHome(), m_home.path() + QStringLiteral("/.local/share"));
    }
};

// This form of main makes no application object, which the check at the start of the first case
// relies on.
QTEST_APPLESS_MAIN(UserFoldersTest)
#include "UserFoldersTest.moc"
