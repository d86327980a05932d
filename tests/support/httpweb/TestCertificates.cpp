#include "support/httpweb/TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace qv::test {

namespace {

constexpr int opensslTimeoutMs = 30000;
const QString longAgo = QStringLiteral("20200101000000Z");
const QString shortlyAfter = QStringLiteral("20200102000000Z");
const QString farAhead = QStringLiteral("20990101000000Z");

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

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList newKeyArguments()
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

} // namespace

TestCertificates::TestCertificates() = default;

bool TestCertificates::run(const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_folder.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(opensslTimeoutMs) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::makeCa(const QString& name, const QString& commonName)
{
    return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKeyArguments() +
               QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                           name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("30"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                           QStringLiteral("-addext"),
                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

bool TestCertificates::makeServer(const QString& name, const QString& ca, const QString& altNames,
                                  const QString& startDate, const QString& endDate)
{
    const QString extensions = name + QStringLiteral(".ext");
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

bool TestCertificates::make()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!writeFile(path(QStringLiteral("signing.cnf")), signingConfig) ||
        !writeFile(path(QStringLiteral("index.txt")), {}) ||
        !writeFile(path(QStringLiteral("serial")), "01\n")) {
        m_error = QStringLiteral("cannot write the signing files");
        return false;
    }
    const QString local = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    return makeCa(QStringLiteral("ca"), QStringLiteral("Quorvane Test CA")) &&
           makeCa(QStringLiteral("otherca"), QStringLiteral("Untrusted Test CA")) &&
           makeServer(QStringLiteral("valid"), QStringLiteral("ca"), local, longAgo, farAhead) &&
           makeServer(QStringLiteral("expired"), QStringLiteral("ca"), local, longAgo, shortlyAfter) &&
           makeServer(QStringLiteral("wronghost"), QStringLiteral("ca"),
                      QStringLiteral("DNS:wrong.example.invalid"), longAgo, farAhead) &&
           makeServer(QStringLiteral("untrusted"), QStringLiteral("otherca"), local, longAgo, farAhead);
}

QString TestCertificates::caFile() const
{
    return path(QStringLiteral("ca.pem"));
}

CertificateFiles TestCertificates::filesOf(const QString& name) const
{
    return {path(name + QStringLiteral(".pem")), path(name + QStringLiteral(".key"))};
}

} // namespace qv::test
