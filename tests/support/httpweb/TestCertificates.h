#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// A certificate and its private key, as PEM files.
struct CertificateFiles
{
    QString certificate;
    QString key;
};

// A test CA and server certificates made with openssl in a folder of their
// own, removed with the object: one valid for 127.0.0.1 and localhost, one
// for the same names that has expired, one for another host name only, and
// one for 127.0.0.1 signed by a CA nobody trusts.
class TestCertificates
{
public:
    TestCertificates();

    // False, with the reason in error(), when openssl failed.
    bool make();
    QString error() const { return m_error; }

    QString caFile() const; // the trusted test CA, PEM
    CertificateFiles valid() const { return filesOf(QStringLiteral("valid")); }
    CertificateFiles expired() const { return filesOf(QStringLiteral("expired")); }
    CertificateFiles wrongHost() const { return filesOf(QStringLiteral("wronghost")); }
    CertificateFiles untrusted() const { return filesOf(QStringLiteral("untrusted")); }

private:
    bool run(const QStringList& arguments);
    bool makeCa(const QString& name, const QString& commonName);
    bool makeServer(const QString& name, const QString& ca, const QString& altNames, const QString& startDate,
                    const QString& endDate);
    CertificateFiles filesOf(const QString& name) const;
    QString path(const QString& file) const { return m_folder.filePath(file); }

    QTemporaryDir m_folder;
    QString m_error;
};

} // namespace qv::test
