#pragma once

#include <QNetworkReply>
#include <QString>
#include <QStringList>

namespace qv {

// Why a fetch that got no usable answer could not be checked, in words:
// "name not found", "no connection: ...", "TLS failure: <the certificate's
// faults>", "the proxy refused the connection", ...
QString failureReasonOf(QNetworkReply::NetworkError error, const QString& errorText,
                        const QStringList& tlsErrors, bool throughProxy);

} // namespace qv
