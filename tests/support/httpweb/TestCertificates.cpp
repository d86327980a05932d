/*
 * Makes two test CAs and four server certificates in a temporary folder, each server certificate
 * differing from the valid one in a single respect: its dates, its host name or its signer. The
 * accessors find the files again by the short names used in make.
 */
#include "support/httpweb/TestCertificates.h"

namespace qv::test {

namespace {

constexpr int caDays = 30;
const QString longAgo = QStringLiteral("20200101000000Z");
const QString shortlyAfter = QStringLiteral("20200102000000Z");
const QString farAhead = QStringLiteral("20990101000000Z");

} // namespace

TestCertificates::TestCertificates() : m_maker(m_folder.path()) {}

bool TestCertificates::make()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString local = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    // The chain stops at the first step that fails, and the CAs come first because the server
    // certificates name them as signers. "expired" is valid for one day only, from longAgo to
    // shortlyAfter.
    const bool made =
        m_maker.prepare() &&
        m_maker.makeCa(QStringLiteral("ca"), QStringLiteral("Quorvane Test CA"), caDays) &&
        m_maker.makeCa(QStringLiteral("otherca"), QStringLiteral("Untrusted Test CA"), caDays) &&
        m_maker.makeServer(QStringLiteral("valid"), QStringLiteral("ca"), local, longAgo, farAhead) &&
        m_maker.makeServer(QStringLiteral("expired"), QStringLiteral("ca"), local, longAgo, shortlyAfter) &&
        m_maker.makeServer(QStringLiteral("wronghost"), QStringLiteral("ca"),
                           QStringLiteral("DNS:wrong.example.invalid"), longAgo, farAhead) &&
        m_maker.makeServer(QStringLiteral("untrusted"), QStringLiteral("otherca"), local, longAgo, farAhead);
    m_error = m_maker.error();
    return made;
}

QString TestCertificates::caFile() const
{
    return m_maker.filesOf(QStringLiteral("ca")).certificate;
}

} // namespace qv::test
