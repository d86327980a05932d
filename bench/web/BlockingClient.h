#pragma once

#include <QByteArray>

// The reference: one request over a blocking POSIX socket, read to the end.
// Returns the answer, or a null array when the connection failed.
QByteArray blockingFetch(quint16 port, const QByteArray& request);
