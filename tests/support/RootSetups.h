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

} // namespace qv::test
