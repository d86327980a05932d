/*
 * Mounts a tmpfs of a given size over a folder, and can then fill it or turn it read-only. The
 * destructor unmounts only what the constructor managed to mount.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace qv::test {

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
    if (!m_mounted) {
        // errno is read here, before another system call can change it.
        m_reason = QStringLiteral("a tmpfs cannot be mounted here (%1); it needs root")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount away even while a file on it is open, where a plain unmount would
    // fail as busy.
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
}

bool SmallDisk::makeReadOnly() const
{
    // A remount sets the flags anew, so MS_NOSUID and MS_NODEV are given again.
    return m_mounted && ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs",
                                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

// Call it only when mounted() is true, as it writes until the file system under the folder has no
// room left.
bool SmallDisk::fill(qint64 leave) const
{
    QFile filler(m_folder + QStringLiteral("/filler"));
    // Unbuffered, so a short write shows at once that the disk is full.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // A filler of 65536 bytes with leave 4096 is cut to 61440; a leave larger than the filler
    // empties it.
    return filler.resize(std::max<qint64>(0, filler.size() - leave));
}

} // namespace qv::test
