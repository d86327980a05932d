#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace qv::test {

// A certificate and its private key, as PEM files.
struct CertificateFiles
{
    QString certificate;
    QString key;
};

// Makes CA and server certificates with openssl in a folder: each named
// certificate becomes <name>.pem beside its key <name>.key.
class CertificateMaker
{
public:
    explicit CertificateMaker(const QString& folder);

    // Writes the files openssl signs with; false, with error(), when it cannot.
    bool prepare();
    bool makeCa(const QString& name, const QString& commonName, int days);
    // A server certificate signed by the CA of that name, for the subject
    // alternative names ("IP:127.0.0.1,DNS:localhost"), valid between the
    // dates ("20200101000000Z").
    bool makeServer(const QString& name, const QString& ca, const QString& altNames, const QString& startDate,
                    const QString& endDate);

    CertificateFiles filesOf(const QString& name) const;
    QString error() const { return m_error; }

private:
    bool run(const QStringList& arguments);
    QString path(const QString& file) const { return m_folder.filePath(file); }

    QDir m_folder;
    QString m_error;
};

} // namespace qv::test
