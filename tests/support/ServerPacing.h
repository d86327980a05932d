#pragma once

#include <QByteArray>
#include <QMutex>
#include <functional>

namespace qv::test {

// How long a loopback server waits before it answers a request, how many
// connections it holds open now and how many requests it is answering
// at once. Shared by the test and the serving thread.
//
// The count of connections lags: the server learns that a client closed a
// connection only when it next reads that socket, and a client that closes
// one and opens the next at once (a new program's first fetch after the last
// one ended) may be accepted first. A request is being answered from the
// moment its head has arrived until its answer's last byte has been handed
// to the socket, before the client can have read it: a client with one
// connection can never have two counted, so that count is exact.
class ServerPacing
{
public:
    // Milliseconds to wait before answering the request's bytes; 0 answers at once.
    void setAnswerDelay(std::function<int(const QByteArray& request)> delay)
    {
        QMutexLocker lock(&m_mutex);
        m_delay = std::move(delay);
    }
    int answerDelayFor(const QByteArray& request) const
    {
        QMutexLocker lock(&m_mutex);
        return m_delay ? m_delay(request) : 0;
    }

    void opened()
    {
        QMutexLocker lock(&m_mutex);
        ++m_open;
    }
    void closed()
    {
        QMutexLocker lock(&m_mutex);
        --m_open;
    }
    int openNow() const
    {
        QMutexLocker lock(&m_mutex);
        return m_open;
    }
    void answering()
    {
        QMutexLocker lock(&m_mutex);
        m_peakAnswering = std::max(m_peakAnswering, ++m_answering);
    }
    void answered(int requests = 1)
    {
        QMutexLocker lock(&m_mutex);
        m_answering -= requests;
    }
    void resetPeak()
    {
        QMutexLocker lock(&m_mutex);
        m_peakAnswering = m_answering;
    }
    // The most requests being answered at one moment since the start or the last reset.
    int peakAnswering() const
    {
        QMutexLocker lock(&m_mutex);
        return m_peakAnswering;
    }

private:
    mutable QMutex m_mutex;
    std::function<int(const QByteArray&)> m_delay;
    int m_open = 0;
    int m_answering = 0;
    int m_peakAnswering = 0;
};

} // namespace qv::test
