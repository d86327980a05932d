#pragma once

#include "core/WindowEffects.h"

#include <QSet>
#include <QTextStream>

namespace qv {

// The window effects of a run without a window: every new progress label is
// a line on standard error, and with `verbose` every new status text too.
// Message boxes are printed and answered with OK, or No where they ask.
class ConsoleEffects : public WindowEffects
{
public:
    explicit ConsoleEffects(bool verbose);

    void setStatusText(const QString& text) override;
    void repaintStatusBar() override {}
    void setProgressLabel(const QString& caption) override;
    void repaintList(const ListModel&) override {}
    void loadClip(Animation, const QString&) override {}
    void playClip(Animation) override {}
    void stopClip(Animation) override {}
    void unloadClip(Animation) override {}
    void setAnimationVisible(Animation animation, bool visible) override;
    bool isAnimationVisible(Animation animation) const override;
    void setButtonEnabled(Button, bool) override {}
    void setButtonCaption(Button, const QString&) override {}
    void setButtonVisible(Button, bool) override {}
    MessageAnswer showMessage(const QString& text, const QString& title, MessageButtons buttons) override;
    void yieldToEvents() override;

private:
    void printLine(const QString& line);

    bool m_verbose;
    QString m_lastLabel;
    QString m_lastStatus;
    QSet<Animation> m_visible;
    QTextStream m_err;
};

} // namespace qv
