#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The text of a fetched page: the bytes read as UTF-8 when they are valid
// UTF-8, else one character per byte (Latin-1). Every byte is carried, NUL
// bytes and an initial byte order mark included.
QString pageTextOf(const QByteArray& bytes);

} // namespace qv
