#pragma once

#include "core/WindowEffects.h"

namespace qv {

// Window effects that show nothing and answer every message with OK, for a
// fetch or a search run where no window looks on (a benchmark, a source
// tried from a dialog). The yield lets events through, so a fetch can wait
// on it. Override what should be seen.
class SilentEffects : public WindowEffects
{
public:
    void setStatusText(const QString&) override {}
    void repaintStatusBar() override {}
    void setProgressLabel(const QString&) override {}
    void repaintList(const ListModel&) override {}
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
};

} // namespace qv
