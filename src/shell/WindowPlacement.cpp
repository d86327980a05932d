/*
 * Converts the window's position and size between pixels and twips, using each axis's own
 * resolution, and remembers the last position set so that reading it back gives the exact twips.
 */
#include "shell/WindowPlacement.h"

#include <QWidget>
#include <cmath>

namespace qv {

namespace {

constexpr double TwipsPerInch = 1440.0;

int toPixels(double twips, int dotsPerInch)
{
    // At 96 dots per inch, 100 twips make 6.67, rounded to 7 pixels, which convert back to 105
    // twips.
    return static_cast<int>(std::lround(twips * dotsPerInch / TwipsPerInch));
}

double toTwips(int pixels, int dotsPerInch)
{
    return pixels * TwipsPerInch / dotsPerInch;
}

} // namespace

QRectF WindowPlacement::twips() const
{
    const int dpiX = m_window.logicalDpiX();
    const int dpiY = m_window.logicalDpiY();
    const QPoint place = m_window.pos();
    // Only the position is remembered; the size is measured afresh. Before the first setTwips()
    // the remembered rectangle is null and the position is measured too.
    if (!m_setTwips.isNull() && place == m_setPixels) {
        return QRectF(m_setTwips.topLeft(),
                      QSizeF(toTwips(m_window.width(), dpiX), toTwips(m_window.height(), dpiY)));
    }
    return QRectF(toTwips(place.x(), dpiX), toTwips(place.y(), dpiY), toTwips(m_window.width(), dpiX),
                  toTwips(m_window.height(), dpiY));
}

void WindowPlacement::setTwips(const QRectF& rect)
{
    const int dpiX = m_window.logicalDpiX();
    const int dpiY = m_window.logicalDpiY();
    m_window.setFixedSize(toPixels(rect.width(), dpiX), toPixels(rect.height(), dpiY));
    m_setPixels = QPoint(toPixels(rect.left(), dpiX), toPixels(rect.top(), dpiY));
    m_setTwips = rect;
    m_window.move(m_setPixels);
}

bool WindowPlacement::isMinimized() const
{
    return m_window.isMinimized();
}

} // namespace qv
