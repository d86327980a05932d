#include "store/RunLock.h"

#include "core/PosixWrite.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

namespace {

// The database's real file: the end of its chain of links, where one
// exists; the path itself when nothing is there yet.
QString realDatabasePath(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    if (!info.isSymLink()) {
        return databasePath;
    }
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

int openFile(const QByteArray& path, int flags)
{
    int fd = -1;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

RunLock::RunLock(const QString& databasePath)
    : m_path(realDatabasePath(databasePath) + QStringLiteral(".lock"))
{
    openLockFile();
    if (m_fd >= 0) {
        lockOrFindHolder();
    }
}

RunLock::~RunLock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
    }
}

void RunLock::openLockFile()
{
    const QByteArray path = QFile::encodeName(m_path);
    m_fd = openFile(path, O_RDWR | O_CREAT);
    m_writable = m_fd >= 0;
    if (m_fd < 0) {
        const int writeError = errno;
        // flock() takes a read-only descriptor, of a file or of a folder.
        m_fd = openFile(path, O_RDONLY);
        if (m_fd < 0) {
            m_failure = systemReason(errno == ENOENT ? writeError : errno);
        }
    }
}

void RunLock::lockOrFindHolder()
{
    int result = 0;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_acquired = true;
        if (m_writable && ::ftruncate(m_fd, 0) == 0) {
            [[maybe_unused]] const QString ignored =
                writeWhole(m_fd, QByteArray::number(static_cast<qint64>(::getpid())) + '\n');
        }
        return;
    }
    if (errno != EWOULDBLOCK) {
        m_failure = systemReason(errno);
        return;
    }
    m_heldElsewhere = true;
    char text[32] = {};
    const ssize_t length = ::pread(m_fd, text, sizeof text - 1, 0);
    const qint64 written = length > 0 ? QByteArray(text, length).trimmed().toLongLong() : 0;
    // A holder that could not write leaves an earlier run's id, maybe of a
    // process long gone.
    if (written > 0 && (::kill(static_cast<pid_t>(written), 0) == 0 || errno == EPERM)) {
        m_holderProcessId = written;
    }
}

} // namespace qv
