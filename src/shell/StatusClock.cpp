/*
 * Shows the date or the time in the short format of the default locale, read afresh from the
 * system clock every second.
 */
#include "shell/StatusClock.h"

#include "shell/ObjectNames.h"

#include <QDateTime>
#include <QLocale>

namespace qv {

StatusClock::StatusClock(Shows shows, QWidget* parent) : QLabel(parent), m_shows(shows)
{
    setObjectName(shows == Date ? objectNames::panelDate : objectNames::panelTime);
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Fills the panel at once; the timer's first tick comes only after a second.
    refresh();
    connect(&m_timer, &QTimer::timeout, this, &StatusClock::refresh);
    m_timer.start(1000);
}

void StatusClock::refresh()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    setText(m_shows == Date ? locale.toString(now.date(), QLocale::ShortFormat)
                            : locale.toString(now.time(), QLocale::ShortFormat));
}

} // namespace qv
