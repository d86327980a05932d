#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

namespace qv::test {

// A hostile server on 127.0.0.1: to every request it answers a status line
// and then one header line that never ends, in blocks of 1 MiB as fast as
// the peer takes them, until the peer goes or 2 GiB are out. Serves one
// connection at a time on a thread of its own.
class HeaderFlood
{
public:
    HeaderFlood();
    ~HeaderFlood();
    HeaderFlood(const HeaderFlood&) = delete;
    HeaderFlood& operator=(const HeaderFlood&) = delete;

    quint16 port() const { return m_port; }
    qint64 bytesSent() const { return m_sent.load(); }
    int connections() const { return m_connections.load(); }

private:
    void serve();
    void flood(int client);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

} // namespace qv::test
