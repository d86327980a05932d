#pragma once

#include <QString>

namespace qv {

class ListModel;

// The Search tab's clips and buttons that a search changes, named as their
// widgets (shell/ObjectNames.h says what each is).
enum class Animation
{
    searchAnim,
    Animation2
};
enum class Button
{
    Command1,
    Command3
};
enum class MessageButtons
{
    Ok,
    YesNo
};
enum class MessageAnswer
{
    Ok,
    Yes,
    No
};

// What the procedures do to the window beyond the elements' values. The
// window, the headless run and the tests each implement it.
class WindowEffects
{
public:
    virtual ~WindowEffects() = default;

    // First panel of the status bar.
    virtual void setStatusText(const QString& text) = 0;
    virtual void repaintStatusBar() = 0;

    // The Search tab's progress label: the caption is repainted at once.
    virtual void setProgressLabel(const QString& caption) = 0;

    virtual void repaintList(const ListModel& list) = 0;

    // Clip playback. loadClip and playClip throw a StepFailure when the file
    // is missing or nothing is loaded.
    virtual void loadClip(Animation animation, const QString& fileName) = 0;
    virtual void playClip(Animation animation) = 0; // over and over
    virtual void stopClip(Animation animation) = 0;
    virtual void unloadClip(Animation animation) = 0;
    virtual void setAnimationVisible(Animation animation, bool visible) = 0;
    virtual bool isAnimationVisible(Animation animation) const = 0;

    virtual void setButtonEnabled(Button button, bool enabled) = 0;
    virtual void setButtonCaption(Button button, const QString& caption) = 0;
    virtual void setButtonVisible(Button button, bool visible) = 0;

    // A modal message box; returns the button pressed. The title is the
    // application's title when empty.
    virtual MessageAnswer showMessage(const QString& text, const QString& title, MessageButtons buttons) = 0;

    // Processes pending window and socket events, waiting for the next one
    // when none is pending, so a wait built on it does not spin.
    virtual void yieldToEvents() = 0;
};

// Shared by every implementation that runs a Qt event loop.
void waitForEvents();

} // namespace qv
