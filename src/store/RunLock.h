#pragma once

#include <QString>

namespace qv {

// Keeps two runs of the program off one working folder: an exclusive lock
// on "<database>.lock" beside the results database, held while this
// object lives and released by the system when the process ends, however
// it ends. A folder where the lock file cannot be made (write-protected)
// is not locked: nothing can be stored there anyway.
class RunLock
{
public:
    explicit RunLock(const QString& databasePath);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // False when another run holds the lock.
    bool acquired() const { return m_acquired; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_acquired = false;
};

} // namespace qv
