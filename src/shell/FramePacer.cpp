/*
 * Holds back a window's update requests between start and stop. eventFilter passes a request when
 * a full frame has gone by since the last paint; otherwise it swallows it and starts a one-shot
 * timer, whose end makes paintWaiting send one request for those held back.
 */
#include "shell/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace qv {

FramePacer::FramePacer(QWidget& window, int frameMs) : QObject(&window), m_window(&window), m_frameMs(frameMs)
{
    m_frameEnd.setSingleShot(true);
    connect(&m_frameEnd, &QTimer::timeout, this, &FramePacer::paintWaiting);
    window.installEventFilter(this);
}

void FramePacer::start()
{
    m_pacing = true;
    m_lastPaint.start();
}

void FramePacer::stop()
{
    m_pacing = false;
    m_frameEnd.stop();
    paintWaiting();
}

void FramePacer::paintWaiting()
{
    if (!m_waiting || !m_window) {
        return;
    }
    m_waiting = false;
    m_lastPaint.start();
    // The window paints everything that waits when it receives this.
    QEvent request(QEvent::UpdateRequest);
    // The request sent here meets eventFilter too, and would be held back again without this flag.
    m_delivering = true;
    QCoreApplication::sendEvent(m_window, &request);
    m_delivering = false;
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_pacing || m_delivering || watched != m_window || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    if (m_lastPaint.elapsed() >= m_frameMs && !m_waiting) {
        m_lastPaint.start();
        return false;
    }
    m_waiting = true;
    if (!m_frameEnd.isActive()) {
        // With 30 ms frames and 12 ms gone, the wait is 18 ms.
        m_frameEnd.start(static_cast<int>(qMax<qint64>(0, m_frameMs - m_lastPaint.elapsed())));
    }
    return true;
}

} // namespace qv
