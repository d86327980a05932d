#pragma once

#include <QString>

namespace qv::test {

// A small file system of its own (tmpfs, open to every user) mounted on a
// folder, to see what a full or read-only disk does. Mounting needs root;
// where it fails, reason() says why, for the test's QSKIP. It is unmounted
// when this goes out of scope, whatever the test did.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    // Takes every free byte with one file but `leave` (whole pages), so a
    // write that needs more finds the disk full, partway when leave > 0.
    bool fill(qint64 leave = 0) const;
    // Mounts it again read-only, with what it holds.
    bool makeReadOnly() const;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace qv::test
