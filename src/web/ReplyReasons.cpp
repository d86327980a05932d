/*
 * Puts Qt's network errors into words and tells errors of the transfer from those that merely
 * repeat an HTTP status. failureReasonOf covers a fetch without a usable answer and passes proxy
 * errors on to a helper; brokenAnswerReasonOf rewords the two errors that mean something else once
 * an answer has begun, and leaves the rest to failureReasonOf. The functions keep no state.
 */
#include "web/ReplyReasons.h"

namespace qv {

namespace {

QString proxyReasonOf(QNetworkReply::NetworkError error, const QString& errorText)
{
    switch (error) {
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("the proxy refused the connection");
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("the proxy closed the connection");
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("the proxy's name was not found");
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("the proxy did not answer in time");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("the proxy asks for a sign-in");
    default:
        return QStringLiteral("the proxy refused: ") + errorText;
    }
}

} // namespace

QString failureReasonOf(QNetworkReply::NetworkError error, const QString& errorText,
                        const QStringList& tlsErrors, bool throughProxy)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("name not found");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("no connection: connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("no connection: the server closed the connection");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("time-out");
    case QNetworkReply::SslHandshakeFailedError:
        // Two TLS errors "a" and "b" give "TLS failure: a; b"; with none listed, Qt's own error
        // text stands in.
        return QStringLiteral("TLS failure: ") +
               (tlsErrors.isEmpty() ? errorText : tlsErrors.join(QStringLiteral("; ")));
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("a redirect from https to http was refused");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("more than 10 redirects");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("not an http or https address");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        // These general codes don't say which side failed, so with a proxy in use they are put
        // down to it: text "x" gives "the proxy refused: x", and "no connection: x" without one.
        if (throughProxy) {
            return proxyReasonOf(error, errorText);
        }
        return QStringLiteral("no connection: ") + errorText;
    default:
        break;
    }
    // Relies on Qt numbering its proxy errors in one block that UnknownProxyError closes.
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError) {
        return proxyReasonOf(error, errorText);
    }
    return errorText;
}

QString brokenAnswerReasonOf(QNetworkReply::NetworkError error, const QString& errorText,
                             const QStringList& tlsErrors, bool throughProxy)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the connection ended before the whole answer had come");
    case QNetworkReply::UnknownContentError:
        return QStringLiteral("the answer's compressed body could not be decoded");
    default:
        return QStringLiteral("the answer broke off: ") +
               failureReasonOf(error, errorText, tlsErrors, throughProxy);
    }
}

bool isErrorOfStatus(QNetworkReply::NetworkError error, int status)
{
    // The status has to be an error too: UnknownContentError with status 200 is no error of the
    // status but, as above, a body that could not be decoded.
    if (status < 400) {
        return false;
    }
    // Qt reports 407 and 400 with the first two codes, which lie outside the content and server
    // ranges. A 404 with RemoteHostClosedError matches nothing here and gives false, as the
    // transfer itself broke.
    return error == QNetworkReply::ProxyAuthenticationRequiredError ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace qv
