#pragma once

#include <QByteArray>
#include <QMutex>
#include <functional>

namespace qv::test {

// How long a loopback server waits before it answers a request, and how
// many connections it holds open at once. Shared by the test and the
// serving thread.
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
        m_peakOpen = std::max(m_peakOpen, ++m_open);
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
    void resetPeak()
    {
        QMutexLocker lock(&m_mutex);
        m_peakOpen = m_open;
    }
    // The most connections open at one moment since the start or the last reset.
    int peakOpen() const
    {
        QMutexLocker lock(&m_mutex);
        return m_peakOpen;
    }

private:
    mutable QMutex m_mutex;
    std::function<int(const QByteArray&)> m_delay;
    int m_open = 0;
    int m_peakOpen = 0;
};

} // namespace qv::test
