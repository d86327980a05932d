#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// A secret address as it may be shown or logged: its scheme only, the rest
// (host, tokens, path) hidden. "tgram://bot123:abc/42" reads "tgram://****".
QString maskSecret(const QString& secret);
QStringList maskSecrets(const QStringList& secrets);

} // namespace qv
