/*
 * Wraps the descriptor write in a loop that ends with either nothing left or a reason as text.
 */
#include "core/PosixWrite.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qv {

QString systemReason(int error)
{
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString writeWhole(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            // A signal came before any byte was taken, so next and left still hold and the same
            // write is repeated.
            if (errno == EINTR) {
                continue;
            }
            return systemReason(errno);
        }
        // Zero bytes move neither next nor left, so without this exit the loop could spin forever.
        if (written == 0) {
            return QStringLiteral("the system took none of the bytes");
        }
        next += written;
        left -= written;
    }
    return {};
}

} // namespace qv
