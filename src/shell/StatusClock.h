#pragma once

#include <QLabel>
#include <QTimer>

namespace qv {

// A status bar panel that shows the current date or time and keeps itself
// up to date.
class StatusClock : public QLabel
{
    Q_OBJECT

public:
    enum Shows
    {
        Date,
        Time
    };

    explicit StatusClock(Shows shows, QWidget* parent = nullptr);

private:
    void refresh();

    Shows m_shows;
    QTimer m_timer;
};

} // namespace qv
