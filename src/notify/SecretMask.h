#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// A secret address as it may be shown or logged: its scheme only, the rest
// (host, tokens, path) hidden. "tgram://bot123:abc/42" reads "tgram://****".
QString maskSecret(const QString& secret);
QStringList maskSecrets(const QStringList& secrets);
// A program's message with every piece of the secret addresses in it (the
// whole address, its host, user, tokens, path words) written "****".
QString maskSecretsIn(const QString& text, const QStringList& secrets);

} // namespace qv
