/*
 * Makes test certificates by running the openssl command in one folder, where the steps hand their
 * results on as files. A server certificate needs prepare() and the makeCa() of its signer first;
 * makeCa() itself does not use the files prepare() writes. Each step returns false on failure and
 * leaves the reason in error(), which a later success does not clear.
 */
#include "support/httpweb/CertificateMaker.h"

#include <QFile>
#include <QProcess>

namespace qv::test {

namespace {

// The limit for one openssl run; makeServer() starts two.
constexpr int opensslTimeoutMs = 30000;

// What `openssl ca` needs to sign with explicit dates.
const QByteArray signingConfig = QByteArrayLiteral("[ca]\n"
                                                   "default_ca = signing\n"
                                                   "[signing]\n"
                                                   "database = index.txt\n"
                                                   "new_certs_dir = .\n"
                                                   "serial = serial\n"
                                                   "default_md = sha256\n"
                                                   "policy = anything\n"
                                                   "unique_subject = no\n"
                                                   "[anything]\n"
                                                   "commonName = supplied\n");

// Opening with WriteOnly empties an existing file, so a second prepare() forgets the certificates
// issued so far and starts the serial numbers again.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An elliptic curve key on P-256, which is quick to make. -nodes leaves the key unencrypted, so
// nothing asks for a passphrase. HttpLoopbackServer::listenTls reads its key as an EC key, so
// another key type here needs a change there too.
QStringList newKeyArguments()
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

} // namespace

CertificateMaker::CertificateMaker(const QString& folder) : m_folder(folder) {}

bool CertificateMaker::prepare()
{
    // The names must match those in signingConfig, which openssl resolves against the working
    // directory that run() sets. The empty index means that nothing has been issued yet, and "01"
    // is the first serial number; openssl updates both files as it signs.
    if (!writeFile(path(QStringLiteral("signing.cnf")), signingConfig) ||
        !writeFile(path(QStringLiteral("index.txt")), {}) ||
        !writeFile(path(QStringLiteral("serial")), "01\n")) {
        m_error = QStringLiteral("cannot write the signing files in ") + m_folder.path();
        return false;
    }
    return true;
}

bool CertificateMaker::run(const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_folder.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A program that cannot start or takes too long fails the wait. The channels are merged so
    // that the error text holds all that openssl printed.
    if (!openssl.waitForFinished(opensslTimeoutMs) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

// With -x509 the request signs itself, valid for `days` from now. The two extensions mark it as a
// CA that may sign certificates and revocation lists, which clients check when they build the
// chain.
bool CertificateMaker::makeCa(const QString& name, const QString& commonName, int days)
{
    return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKeyArguments() +
               QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                           name + QStringLiteral(".pem"), QStringLiteral("-days"), QString::number(days),
                           QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                           QStringLiteral("-addext"),
                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

// Works in two runs: `req` makes the key and a signing request, then `ca` signs it. `ca` takes
// explicit dates, so a test can have an expired certificate, for example from 20200101000000Z to
// 20210101000000Z. When the first run fails the second is skipped and error() tells of the first.
bool CertificateMaker::makeServer(const QString& name, const QString& ca, const QString& altNames,
                                  const QString& startDate, const QString& endDate)
{
    const QString extensions = name + QStringLiteral(".ext");
    // The names reach the certificate through this file, since the request carries only a subject:
    // "DNS:localhost" becomes the line "subjectAltName = DNS:localhost".
    if (!writeFile(path(extensions), "subjectAltName = " + altNames.toLatin1() + "\n")) {
        m_error = QStringLiteral("cannot write ") + path(extensions);
        return false;
    }
    return run(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newKeyArguments() +
               QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                           name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=Quorvane test ") + name}) &&
           run({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                QStringLiteral("signing.cnf"), QStringLiteral("-cert"), ca + QStringLiteral(".pem"),
                QStringLiteral("-keyfile"), ca + QStringLiteral(".key"), QStringLiteral("-in"),
                name + QStringLiteral(".csr"), QStringLiteral("-out"), name + QStringLiteral(".pem"),
                QStringLiteral("-notext"), QStringLiteral("-startdate"), startDate,
                QStringLiteral("-enddate"), endDate, QStringLiteral("-extfile"), extensions});
}

// Only builds the paths; it does not check that the files were made.
CertificateFiles CertificateMaker::filesOf(const QString& name) const
{
    return {path(name + QStringLiteral(".pem")), path(name + QStringLiteral(".key"))};
}

} // namespace qv::test
