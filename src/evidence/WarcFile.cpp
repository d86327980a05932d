/*
 * Keeps an append-only file whole across interrupted runs. Opening locks it, measures where the
 * last whole append ends and cuts off the rest; each append then writes at that recorded length,
 * syncs, and only then moves the length on. m_fd carries the state between them: it stays -1
 * unless opening got through all its steps, and append() then answers with the stored problem.
 */
#include "evidence/WarcFile.h"

#include "core/PosixWrite.h"
#include "evidence/WholeAppends.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

namespace {

// A new file's name is on disk only once its folder is synced.
void syncFolderOf(const QString& path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Where the last whole append ends; -1 when the file cannot be read.
qint64 wholeAppendsLengthOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? wholeAppendsLength(file) : -1;
}

} // namespace

WarcFile::WarcFile(const QString& path) : m_path(path)
{
    open();
}

WarcFile::~WarcFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void WarcFile::open()
{
    // Asked before O_CREAT makes the file; afterwards the answer would be yes for a new one too,
    // and its folder would go unsynced.
    const bool existed = QFileInfo::exists(m_path);
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_problem = systemReason(errno);
        return;
    }
    // Locked before measuring: without the lock, another run's append still being written would
    // look like a cut-off end and be truncated. The lock lasts until the descriptor is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_problem =
            errno == EWOULDBLOCK ? QStringLiteral("another run is writing to it") : systemReason(errno);
        ::close(fd);
        return;
    }
    if (!existed) {
        syncFolderOf(m_path);
    }
    const qint64 whole = wholeAppendsLengthOf(m_path);
    const qint64 end = ::lseek(fd, 0, SEEK_END);
    if (whole < 0 || end < 0) {
        m_problem = QStringLiteral("it cannot be read back");
        ::close(fd);
        return;
    }
    // With the last whole append ending at 900 in a file of 1000 bytes, the last 100 go; when the
    // two are equal, the file is left alone.
    if (end > whole && (::ftruncate(fd, whole) != 0 || ::fsync(fd) != 0)) {
        m_problem = QStringLiteral("its cut-off end cannot be removed (%1)").arg(systemReason(errno));
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = whole;
}

QString WarcFile::append(const QByteArray& members)
{
    if (m_fd < 0) {
        return m_problem;
    }
    QString problem;
    // Sought each time because neither ftruncate() nor a failed write puts the descriptor's
    // position back at m_size.
    if (::lseek(m_fd, m_size, SEEK_SET) < 0) {
        problem = systemReason(errno);
    } else {
        problem = writeWhole(m_fd, members);
    }
    if (problem.isEmpty() && ::fsync(m_fd) != 0) {
        problem = systemReason(errno);
    }
    if (!problem.isEmpty()) {
        // Cutting back frees what a full disk took; the length is all that changes.
        if (::ftruncate(m_fd, m_size) == 0) {
            ::fsync(m_fd);
        }
        return problem;
    }
    m_size += members.size();
    return {};
}

} // namespace qv
