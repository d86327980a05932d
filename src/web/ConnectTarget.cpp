#include "web/ConnectTarget.h"

#include "core/StepFailure.h"
#include "core/TextSearch.h"

namespace qv {

namespace {

constexpr int highestPort = 65535;

bool isPortText(const QString& text)
{
    if (text.isEmpty() || text.size() > 5) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    const int port = text.toInt();
    return port >= 1 && port <= highestPort;
}

QString withoutBrackets(const QString& host)
{
    if (host.size() >= 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        return host.mid(1, host.size() - 2);
    }
    return host;
}

} // namespace

ConnectTarget connectTargetOf(const QString& hostText)
{
    const int colon = hostText.lastIndexOf(QLatin1Char(':'));
    if (colon < 0 || !isPortText(hostText.mid(colon + 1))) {
        return {hostText, 80};
    }
    return {withoutBrackets(hostText.left(colon)), hostText.mid(colon + 1).toInt()};
}

int proxyPortOf(const QString& portText)
{
    const int port = toWholeNumber(portText);
    if (port < 1 || port > highestPort) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("Invalid port number: %1").arg(portText));
    }
    return port;
}

} // namespace qv
