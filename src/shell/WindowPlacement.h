#pragma once

#include "settings/SettingsStore.h"

#include <QPoint>

class QWidget;

namespace qv {

// The main window's place in twips (1/1440 inch) at the screen's logical
// resolution, as the settings store keeps it. The size is fixed: setting
// it fixes the window at that size.
class WindowPlacement : public WindowGeometry
{
public:
    explicit WindowPlacement(QWidget& window) : m_window(window) {}

    QRectF twips() const override;
    void setTwips(const QRectF& rect) override;
    bool isMinimized() const override;

private:
    QWidget& m_window;
    // The place last set, kept in twips while the window has not moved, so
    // that a restart does not drift by the rounding to whole pixels.
    QRectF m_setTwips;
    QPoint m_setPixels;
};

} // namespace qv
