#pragma once

#include "core/WindowEffects.h"

#include <QHash>
#include <QPointer>

class QAbstractItemView;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

namespace qv {

class ClipPlayer;

// The window effects drawn on the main window's widgets. The widgets are
// attached once the window is built; until then the effects go nowhere.
class WidgetEffects : public WindowEffects
{
public:
    struct Widgets
    {
        QWidget* window = nullptr;
        QStatusBar* statusBar = nullptr;
        QLabel* statusPanel = nullptr;
        QLabel* progressLabel = nullptr;
        ClipPlayer* searchAnim = nullptr;
        ClipPlayer* Animation2 = nullptr;
        QPushButton* Command1 = nullptr;
        QPushButton* Command3 = nullptr;
    };

    void attach(const Widgets& widgets) { m_widgets = widgets; }
    // The view that shows a list, for its repaints.
    void attachList(const ListModel& list, QAbstractItemView* view);

    void setStatusText(const QString& text) override;
    void repaintStatusBar() override;
    void setProgressLabel(const QString& caption) override;
    void repaintList(const ListModel& list) override;
    void loadClip(Animation animation, const QString& fileName) override;
    // Sets up the clips a search plays, ahead of the search (see ClipPlayer::prepare).
    void prepareClips();
    void playClip(Animation animation) override;
    void stopClip(Animation animation) override;
    void unloadClip(Animation animation) override;
    void setAnimationVisible(Animation animation, bool visible) override;
    bool isAnimationVisible(Animation animation) const override;
    void setButtonEnabled(Button button, bool enabled) override;
    void setButtonCaption(Button button, const QString& caption) override;
    void setButtonVisible(Button button, bool visible) override;
    MessageAnswer showMessage(const QString& text, const QString& title, MessageButtons buttons) override;
    void yieldToEvents() override;

private:
    ClipPlayer* player(Animation animation) const;
    QPushButton* button(Button button) const;

    Widgets m_widgets;
    QHash<const ListModel*, QPointer<QAbstractItemView>> m_lists;
};

} // namespace qv
