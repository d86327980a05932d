#pragma once

#include <QSslConfiguration>
#include <QString>

namespace qv {

// The TLS configuration of the modern fetch: Qt's defaults with the system's
// CA certificates listed in full, plus those of the extra PEM file when one
// is named. Listing the system's certificates keeps them trusted, since Qt
// stops loading them on demand once a CA certificate is added. `problem` says
// why the file could not be used, and is "" when it could or none is named.
QSslConfiguration tlsConfigurationWith(const QString& extraCaFile, QString& problem);

} // namespace qv
