#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qv::test {

// A fresh, empty world for one test: a temporary working folder (made the
// current directory, for QVN.mdb) and temporary XDG_CONFIG_HOME and
// XDG_DATA_HOME, so no test ever touches the user's settings or report.
// Everything is put back when it goes out of scope.
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    QString work() const;       // the current directory while this lives
    QString configHome() const; // XDG_CONFIG_HOME
    QString dataHome() const;   // XDG_DATA_HOME

private:
    QTemporaryDir m_root;
    QString m_previousDirectory;
    QByteArray m_previousConfig;
    QByteArray m_previousData;
    bool m_hadConfig;
    bool m_hadData;
};

// A file's whole content; empty when it cannot be read.
QByteArray fileContents(const QString& path);

} // namespace qv::test
