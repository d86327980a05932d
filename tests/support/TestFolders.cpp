/*
 * Moves the process into temporary folders by changing its current directory and two environment
 * variables, and moves it back on destruction. These belong to the whole process, so create the
 * object before the code under test looks them up, and let nested ones end in reverse order.
 */
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

namespace qv::test {

// The old values are saved in the initialiser list, before the body changes them. The two flags
// are needed because qgetenv() gives an empty array for an unset variable as well as for an empty
// one.
TestFolders::TestFolders()
    : m_previousDirectory(QDir::currentPath())
    , m_previousConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_previousData(qgetenv("XDG_DATA_HOME"))
    , m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    , m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("work"));
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("data"));
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    QDir::setCurrent(work());
}

TestFolders::~TestFolders()
{
    // Must come before m_root is destroyed, which deletes the folder that is still the current
    // one.
    QDir::setCurrent(m_previousDirectory);
    if (m_hadConfig) {
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    } else {
        // Putting back an empty value instead would leave the variable set.
        qunsetenv("XDG_CONFIG_HOME");
    }
    if (m_hadData) {
        qputenv("XDG_DATA_HOME", m_previousData);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
}

QString TestFolders::work() const
{
    return m_root.filePath(QStringLiteral("work"));
}

QString TestFolders::configHome() const
{
    return m_root.filePath(QStringLiteral("config"));
}

QString TestFolders::dataHome() const
{
    return m_root.filePath(QStringLiteral("data"));
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace qv::test
