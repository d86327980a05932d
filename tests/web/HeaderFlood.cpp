/*
 * Accepts connections on a thread of its own and, once a request's empty line has arrived, sends a
 * header value that has no end. The sockets are non-blocking and waits go through short polls, so
 * the loops keep returning to m_stopping, which the destructor sets before joining. The counters
 * are atomic because the test reads them while the thread writes.
 */
#include "HeaderFlood.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

namespace {

// The longest single wait, and so about how late a loop notices m_stopping.
constexpr int pollMs = 20;
constexpr qint64 floodBound = qint64(2) << 30;

// Also true on a hang-up or error, which the following accept or recv then reports.
bool readable(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, pollMs) > 0;
}

enum class Room
{
    None,
    Some,
    PeerGone
};

Room roomToWrite(int fd)
{
    pollfd watched{fd, POLLOUT, 0};
    if (::poll(&watched, 1, pollMs) <= 0) {
        return Room::None;
    }
    return (watched.revents & (POLLERR | POLLHUP)) != 0 ? Room::PeerGone : Room::Some;
}

} // namespace

// Binds to port 0 and asks the system which port it picked. On failure the port stays 0 and no
// thread starts, hence the joinable() check in the destructor.
HeaderFlood::HeaderFlood()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

HeaderFlood::~HeaderFlood()
{
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Closed only after the join, as the thread polls this descriptor.
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

void HeaderFlood::serve()
{
    while (!m_stopping) {
        if (!readable(m_listener)) {
            continue;
        }
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (client >= 0) {
            ++m_connections;
            flood(client);
            ::close(client);
        }
    }
}

void HeaderFlood::flood(int client)
{
    QByteArray request;
    while (!m_stopping && !request.contains("\r\n\r\n")) {
        char buffer[4096];
        if (!readable(client)) {
            continue;
        }
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, got);
    }
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Flood: ";
    const QByteArray block(1 << 20, 'a');
    qsizetype at = 0;
    // m_sent adds up over all connections, so the bound does too. It is checked before each send,
    // so the last one may pass it by up to a block.
    while (!m_stopping && m_sent.load() < floodBound) {
        if (at == out.size()) {
            out = block;
            at = 0;
        }
        const Room room = roomToWrite(client);
        if (room == Room::PeerGone) {
            return;
        }
        if (room == Room::None) {
            continue;
        }
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the test
        // process. A partial send advances only by what was taken; EAGAIN retries from the same
        // place.
        const ssize_t put = ::send(client, out.constData() + at, size_t(out.size() - at), MSG_NOSIGNAL);
        if (put < 0 && errno != EAGAIN) {
            return;
        }
        if (put > 0) {
            at += put;
            m_sent += put;
        }
    }
}

} // namespace qv::test
