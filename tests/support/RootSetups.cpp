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
    m_set = runsAsRoot() && succeeds(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path});
}

ImmutableMark::~ImmutableMark()
{
    if (m_set) {
        succeeds(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
}

SmallMount::SmallMount(const QString& folder, int kibibytes) : m_folder(folder)
{
    m_mounted = runsAsRoot() && succeeds(QStringLiteral("mount"),
                                         {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1k,mode=0777").arg(kibibytes),
                                          QStringLiteral("tmpfs"), m_folder});
}

SmallMount::~SmallMount()
{
    if (m_mounted) {
        succeeds(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
}

bool SmallMount::makeReadOnly()
{
    return m_mounted &&
           succeeds(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder});
}

} // namespace qv::test
