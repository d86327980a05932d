#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace qv::test {

// A second connection to a database file, standing for another program that
// has the file open. Every statement must succeed, except those run through
// tryExec.
class RawConnection
{
public:
    explicit RawConnection(const QString& filePath);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void exec(const QString& sql, const QVariantList& values = {});
    bool tryExec(const QString& sql);
    QVariant value(const QString& sql, const QVariantList& values = {});

private:
    QString m_name;
};

// The file's bytes, or a null array when it cannot be read.
QByteArray fileBytes(const QString& filePath);

} // namespace qv::test
