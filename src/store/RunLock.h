#pragma once

#include <QString>

namespace qv {

// Keeps two runs of the program off one working folder: an exclusive lock
// on "<database>.lock" beside the results database's real file (a
// symbolic link is followed, so two folders that share one database share
// its lock), held while this object lives and released by the system when
// the process ends, however it ends. The lock needs no write permission:
// a lock file that cannot be opened for writing (write-protected, or a
// folder) is locked through a read-only descriptor. The holder writes its
// process id into the file where it can, so another run can name it.
class RunLock
{
public:
    explicit RunLock(const QString& databasePath);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // True when this object holds the lock.
    bool acquired() const { return m_acquired; }
    // Another run holds the lock.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // The process id the other run wrote into the lock file, 0 when unknown
    // (or when no such process lives).
    qint64 holderProcessId() const { return m_holderProcessId; }
    // Why the lock could be neither taken nor found held (the system's
    // reason), "" otherwise.
    QString failure() const { return m_failure; }
    QString lockPath() const { return m_path; }

private:
    void openLockFile();
    void lockOrFindHolder();

    QString m_path;
    int m_fd = -1;
    bool m_writable = false;
    bool m_acquired = false;
    bool m_heldElsewhere = false;
    qint64 m_holderProcessId = 0;
    QString m_failure;
};

} // namespace qv
