#pragma once

#include "core/WindowEffects.h"

namespace qv::bench {

// Window effects that show nothing and count the list repaints. The yield
// processes events as the window's does, so a fetch can wait on it.
class QuietEffects : public WindowEffects
{
public:
    void setStatusText(const QString&) override {}
    void repaintStatusBar() override {}
    void setProgressLabel(const QString&) override {}
    void repaintList(const ListModel&) override { ++repaints; }
    void loadClip(Animation, const QString&) override {}
    void playClip(Animation) override {}
    void stopClip(Animation) override {}
    void unloadClip(Animation) override {}
    void setAnimationVisible(Animation, bool) override {}
    bool isAnimationVisible(Animation) const override { return false; }
    void setButtonEnabled(Button, bool) override {}
    void setButtonCaption(Button, const QString&) override {}
    void setButtonVisible(Button, bool) override {}
    MessageAnswer showMessage(const QString&, const QString&, MessageButtons) override
    {
        return MessageAnswer::Ok;
    }
    void yieldToEvents() override { waitForEvents(); }

    long long repaints = 0;
};

} // namespace qv::bench
