#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// One evidence file of gzip members, written by appending whole members
// only, each append ending with a metadata record. Opening it takes an
// exclusive lock, so two runs never write to it at once, and cuts off what
// an interrupted append left after the last whole one, found in the file's
// tail. An append writes its members and syncs them to disk
// before it returns; when any part of that fails, the file is cut back to where it was, so it never holds
// part of an append.
class WarcFile
{
public:
    explicit WarcFile(const QString& path);
    ~WarcFile();
    WarcFile(const WarcFile&) = delete;
    WarcFile& operator=(const WarcFile&) = delete;

    // Whether the file is open and locked for appending; problem() says why not.
    bool isOpen() const { return m_fd >= 0; }
    QString problem() const { return m_problem; }
    QString path() const { return m_path; }
    // The length of its whole members: where the next append begins.
    qint64 size() const { return m_size; }

    // Appends the bytes (whole gzip members); "" when they are on disk,
    // else why not, with the file as it was before.
    QString append(const QByteArray& members);

private:
    void open();

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    QString m_problem;
};

} // namespace qv
