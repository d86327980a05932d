#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The text of a fetched page: the bytes read as UTF-8 when they are valid
// UTF-8, else one character per byte (Latin-1). Every byte is carried, NUL
// bytes and an initial byte order mark included.
QString pageTextOf(const QByteArray& bytes);

// Drops the last one to three bytes when they are the start of a UTF-8
// sequence that the end of the bytes cut off, so that a page cut at its
// bound still reads as the UTF-8 it was.
void dropCutUtf8Sequence(QByteArray& bytes);

} // namespace qv
