#pragma once

#include "support/httpweb/CertificateMaker.h"

#include <QString>
#include <QTemporaryDir>

namespace qv::test {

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
    CertificateFiles valid() const { return m_maker.filesOf(QStringLiteral("valid")); }
    CertificateFiles expired() const { return m_maker.filesOf(QStringLiteral("expired")); }
    CertificateFiles wrongHost() const { return m_maker.filesOf(QStringLiteral("wronghost")); }
    CertificateFiles untrusted() const { return m_maker.filesOf(QStringLiteral("untrusted")); }

private:
    QTemporaryDir m_folder;
    CertificateMaker m_maker;
    QString m_error;
};

} // namespace qv::test
