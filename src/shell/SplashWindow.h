#pragma once

#include <QWidget>

namespace qv {

// frmSplash: shown while the main window is built; no title bar, not in
// the task bar.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SplashWindow(QWidget* parent = nullptr);
    // Shows the splash and paints it at once, without waiting.
    void showNow();
};

} // namespace qv
