#pragma once

#include <QString>

namespace qv {

// The server an address's request goes to, as "host:port": the host in
// lower case without any user part, the port written or the scheme's
// default (80 for http, 443 for https). One server has one key however its
// addresses spell it.
QString hostKeyOf(const QString& address);

} // namespace qv
