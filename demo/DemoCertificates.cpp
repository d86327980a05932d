/*
 * Keeps a CA and a server certificate on disk and makes both again when one is absent or near its
 * end. ensure() returns at once if the files are usable; otherwise it builds the CA, signs the
 * server certificate with it and copies the CA certificate to the path caFile() gives. A failing
 * step leaves its reason in error().
 */
#include "demo/DemoCertificates.h"

#include "demo/DemoFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSslCertificate>

namespace qv::demo {

namespace {

const QString CaName = QStringLiteral("demo-ca");
const QString ServerName = QStringLiteral("demo-server");
constexpr int CaDays = 3650;

// A file that is missing or holds no PEM certificate counts as not valid, and so does one that
// expires within 24 hours.
bool validForADayMore(const QString& pemFile)
{
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QSslCertificate certificate(file.readAll(), QSsl::Pem);
    return !certificate.isNull() && certificate.expiryDate() > QDateTime::currentDateTimeUtc().addDays(1);
}

} // namespace

DemoCertificates::DemoCertificates(const DemoFolders& folders)
    : m_folder(folders.certificateFolder()), m_caFile(folders.caFile())
{}

test::CertificateFiles DemoCertificates::server() const
{
    return test::CertificateMaker(m_folder).filesOf(ServerName);
}

bool DemoCertificates::ensure()
{
    return usable() || make();
}

bool DemoCertificates::usable() const
{
    const test::CertificateFiles files = server();
    return QFile::exists(files.key) && validForADayMore(files.certificate) && validForADayMore(m_caFile);
}

bool DemoCertificates::make()
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create ") + m_folder;
        return false;
    }
    test::CertificateMaker maker(m_folder);
    // The order matters: the server certificate is signed by the CA made just before it, and the
    // first failure stops the chain.
    const bool made = maker.prepare() && maker.makeCa(CaName, QStringLiteral("Quorvane Demo CA"), CaDays) &&
                      maker.makeServer(ServerName, CaName, QStringLiteral("IP:127.0.0.1"),
                                       QStringLiteral("20200101000000Z"), QStringLiteral("20990101000000Z"));
    if (!made) {
        m_error = maker.error();
        return false;
    }
    // QFile::copy does not overwrite, so the old file has to go first.
    QFile::remove(m_caFile);
    if (!QFile::copy(maker.filesOf(CaName).certificate, m_caFile)) {
        m_error = QStringLiteral("cannot write ") + m_caFile;
        return false;
    }
    return true;
}

} // namespace qv::demo
