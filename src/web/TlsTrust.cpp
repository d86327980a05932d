/*
 * Adds the certificates of an optional PEM file to the system's own. Both failures still return a
 * usable default configuration, so only `problem` tells the caller that the file was left out.
 */
#include "web/TlsTrust.h"

#include <QFileInfo>
#include <QSslCertificate>

namespace qv {

QSslConfiguration tlsConfigurationWith(const QString& extraCaFile, QString& problem)
{
    problem.clear();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (extraCaFile.isEmpty()) {
        return configuration;
    }
    if (!QFileInfo(extraCaFile).isReadable()) {
        problem = QStringLiteral("the CA certificate file \"%1\" cannot be read").arg(extraCaFile);
        return configuration;
    }
    // An unreadable file was ruled out above, so an empty list here means its content.
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraCaFile, QSsl::Pem);
    if (extra.isEmpty()) {
        problem = QStringLiteral("the CA certificate file \"%1\" holds no PEM certificate").arg(extraCaFile);
        return configuration;
    }
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return configuration;
}

} // namespace qv
