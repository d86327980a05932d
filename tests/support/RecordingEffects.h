#pragma once

#include "core/WindowEffects.h"

#include <QQueue>
#include <functional>
#include <QSet>
#include <QStringList>

namespace qv::test {

// Records every window effect as one line of text, in order, for tests that
// assert the exact sequence:
//   "status:Connecting..."  "repaint:StatusBar"  "label:Level 1"
//   "repaint:results"  "clip:searchAnim:load:Filecopy.avi"  "clip:searchAnim:play"
//   "clip:searchAnim:stop"  "clip:searchAnim:unload"  "clip:searchAnim:show"  "clip:searchAnim:hide"
//   "button:Command1:disable"  "button:Command1:caption:Searching"  "button:Command3:show"
//   "message:<title>:<text>"
// Clips load only when their file name is in `existingClips`; otherwise
// loadClip and playClip throw as a missing file does.
class RecordingEffects : public WindowEffects
{
public:
    void setStatusText(const QString& text) override;
    void repaintStatusBar() override;
    void setProgressLabel(const QString& caption) override;
    void repaintList(const ListModel& list) override;
    void loadClip(Animation animation, const QString& fileName) override;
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

    // The recorded lines that start with `prefix` ("status:", "label:", ...).
    QStringList linesStartingWith(const QString& prefix) const;
    // The recorded texts after `prefix`, e.g. every status text.
    QStringList textsAfter(const QString& prefix) const;

    QStringList lines;
    QStringList statusTexts; // also kept apart: the fetcher's tests read them often
    QSet<QString> existingClips;
    QQueue<MessageAnswer> nextAnswers; // answers for the next message boxes; Ok/No when empty
    int yields = 0;
    std::function<void()> onYield; // runs at every yield, before events are processed

private:
    void recordClip(Animation animation, const QString& what);
    QSet<Animation> m_visible;
    QSet<Animation> m_loaded;
};

QString nameOf(Animation animation);
QString nameOf(Button button);

} // namespace qv::test
