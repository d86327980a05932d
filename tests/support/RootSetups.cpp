/*
 * Marks a path immutable with the chattr command for the lifetime of an object, when the process
 * has the rights to do so.
 */
#include "support/RootSetups.h"

#include <QProcess>
#include <unistd.h>

namespace qv::test {

namespace {

bool succeeds(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // waitForFinished() is false for a program that cannot start as well as for one that takes
    // over 30 seconds.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

ImmutableMark::ImmutableMark(const QString& path) : m_path(path)
{
    // Stays false when chattr is missing or refuses, so a test must ask isSet() before relying on
    // the mark.
    m_set = runsAsRoot() && succeeds(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path});
}

ImmutableMark::~ImmutableMark()
{
    if (m_set) {
        // The mark would outlive the process and keep the path from being deleted.
        succeeds(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
}

} // namespace qv::test
