#pragma once

#include <QString>

namespace qv::test {

// Whether the test runs as root, which the set-ups below need.
bool runsAsRoot();

// A file or folder marked unchangeable (chattr +i) while this lives: not
// even root may write it, nor add or remove a folder's entries.
class ImmutableMark
{
public:
    explicit ImmutableMark(const QString& path);
    ~ImmutableMark();
    ImmutableMark(const ImmutableMark&) = delete;
    ImmutableMark& operator=(const ImmutableMark&) = delete;

    bool isSet() const { return m_set; }

private:
    QString m_path;
    bool m_set = false;
};

// A small memory file system mounted on an existing folder while this
// lives: one that fills up, and one that can be made read-only.
class SmallMount
{
public:
    SmallMount(const QString& folder, int kibibytes);
    ~SmallMount();
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool isMounted() const { return m_mounted; }
    bool makeReadOnly();

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace qv::test
