#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The system's own words for an errno value ("No space left on device"),
// where QFile would often say only "Unknown error".
QString systemReason(int error);

// Writes all of `bytes` to the descriptor, going on after short writes and
// interruptions. Returns "" when every byte went out, else the system's
// reason for the write that failed.
QString writeWhole(int fd, const QByteArray& bytes);

} // namespace qv
