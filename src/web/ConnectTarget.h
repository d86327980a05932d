#pragma once

#include <QString>

namespace qv {

// Where a connection goes: a host name or address, and a port.
struct ConnectTarget
{
    QString host;
    int port = 80;
};

// Whether the number is a TCP port one can connect to: 1 to 65535.
bool isPortNumber(int port);

// The target for the host text of an address. A port written after the last
// colon ("h:8080", 1 to 65535) is taken as the port, so an address with a
// port can be fetched; otherwise the whole text is the host and the port 80.
// Brackets around an IPv6 address ("[::1]:8080") are dropped.
ConnectTarget connectTargetOf(const QString& hostText);

// The proxy port field read as a port number. Throws a TypeMismatch
// StepFailure for a text that is not a number and OutOfRange for a number
// that is not a port.
int proxyPortOf(const QString& portText);

} // namespace qv
