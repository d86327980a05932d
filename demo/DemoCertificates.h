#pragma once

#include "support/httpweb/CertificateMaker.h"

#include <QString>

namespace qv::demo {

class DemoFolders;

// The demo CA and the demo web's server certificate for 127.0.0.1, made
// with openssl in the demo's own folder when first needed and kept for later
// starts. Only the demo's settings trust the CA.
class DemoCertificates
{
public:
    explicit DemoCertificates(const DemoFolders& folders);

    // Makes them unless usable ones are there already; false, with error(),
    // when openssl failed.
    bool ensure();
    QString error() const { return m_error; }

    QString caFile() const { return m_caFile; }
    test::CertificateFiles server() const;

private:
    bool usable() const;
    bool make();

    QString m_folder;
    QString m_caFile;
    QString m_error;
};

} // namespace qv::demo
