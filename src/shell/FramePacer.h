#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace qv {

// Paints a window at most once a frame while it is paced. A search checks
// thousands of pages a second and asks for the progress label, the status
// bar and the candidate list to be painted at every one of them; painting
// each time would cost far more than the search itself for frames nobody
// can see. While paced, a paint asked for within a frame of the last one
// waits for the frame's end; nothing asked for is lost.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    explicit FramePacer(QWidget& window, int frameMs = 30);

    void start();
    // Stops pacing and paints what is still waiting.
    void stop();
    bool isPacing() const { return m_pacing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintWaiting();

    QPointer<QWidget> m_window;
    int m_frameMs;
    QElapsedTimer m_lastPaint;
    QTimer m_frameEnd;
    bool m_pacing = false;
    bool m_waiting = false;
    bool m_delivering = false; // the paint of a frame's end is let through
};

} // namespace qv
