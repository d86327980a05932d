/*
 * Splits host texts into host and port and checks port numbers, falling back on port 80 for
 * addresses but throwing for the proxy field.
 */
#include "web/ConnectTarget.h"

#include "core/StepFailure.h"
#include "core/TextSearch.h"

namespace qv {

namespace {

bool isPortText(const QString& text)
{
    // Five digits at most keep toInt() far from overflow; 65535 is the longest valid port.
    if (text.isEmpty() || text.size() > 5) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return isPortNumber(text.toInt());
}

QString withoutBrackets(const QString& host)
{
    if (host.size() >= 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        return host.mid(1, host.size() - 2);
    }
    return host;
}

} // namespace

bool isPortNumber(int port)
{
    return port >= 1 && port <= 65535;
}

ConnectTarget connectTargetOf(const QString& hostText)
{
    const int colon = hostText.lastIndexOf(QLatin1Char(':'));
    // "h:70000" has no valid port, so the whole text stays the host. "[::1]" does too, brackets
    // included, because "1]" is not a number.
    if (colon < 0 || !isPortText(hostText.mid(colon + 1))) {
        return {hostText, 80};
    }
    return {withoutBrackets(hostText.left(colon)), hostText.mid(colon + 1).toInt()};
}

int proxyPortOf(const QString& portText)
{
    const int port = toWholeNumber(portText);
    if (!isPortNumber(port)) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("Invalid port number: %1").arg(portText));
    }
    return port;
}

} // namespace qv
