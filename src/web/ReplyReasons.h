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

// Why an answer that had begun (its status line came) did not come whole:
// the connection ended early, the body could not be decoded, ...
QString brokenAnswerReasonOf(QNetworkReply::NetworkError error, const QString& errorText,
                             const QStringList& tlsErrors, bool throughProxy);

// Whether Qt gives the error for an answer's status alone (404 gives
// ContentNotFoundError, 503 ServiceUnavailableError, ...), so that the
// status, not the transfer, says what became of the fetch.
bool isErrorOfStatus(QNetworkReply::NetworkError error, int status);

} // namespace qv
