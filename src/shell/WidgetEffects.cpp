/*
 * Carries the effects that a search asks for to the labels, buttons, clips and lists of the main
 * window. The texts and repaints pass quietly over a widget that is not attached, while the clip
 * and button calls go through two lookups that throw a StepFailure instead. Lists are found by
 * their address, in a table filled separately from the other widgets.
 */
#include "shell/WidgetEffects.h"

#include "app/ProgramFiles.h"
#include "core/StepFailure.h"
#include "session/SearchSession.h"
#include "shell/ClipPlayer.h"
#include "shell/Dialogs.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace qv {

void WidgetEffects::attachList(const ListModel& list, QAbstractItemView* view)
{
    // The key is the list's address, so the list must stay where it is. A second view for the same
    // list replaces the first, and the QPointer turns null when the view is destroyed.
    m_lists.insert(&list, view);
}

void WidgetEffects::setStatusText(const QString& text)
{
    if (m_widgets.statusPanel != nullptr) {
        m_widgets.statusPanel->setText(text);
    }
}

void WidgetEffects::repaintStatusBar()
{
    if (m_widgets.statusBar != nullptr && m_widgets.statusBar->isVisible()) {
        // repaint draws at once, where update would wait for the event loop, so the change shows
        // even during a long step.
        m_widgets.statusBar->repaint();
    }
}

void WidgetEffects::setProgressLabel(const QString& caption)
{
    if (m_widgets.progressLabel == nullptr) {
        return;
    }
    // The text is set even on a hidden label, so it is right when the label is shown; only the
    // immediate painting depends on visibility.
    m_widgets.progressLabel->setText(caption);
    if (m_widgets.progressLabel->isVisible()) {
        m_widgets.progressLabel->repaint();
    }
}

void WidgetEffects::repaintList(const ListModel& list)
{
    // A list that was never attached gives a null pointer, as does a view that is gone, and both
    // are skipped.
    const QPointer<QAbstractItemView> view = m_lists.value(&list);
    if (view && view->isVisible()) {
        view->viewport()->repaint();
    }
}

ClipPlayer* WidgetEffects::player(Animation animation) const
{
    // Any value other than searchAnim selects Animation2.
    ClipPlayer* clip = animation == Animation::searchAnim ? m_widgets.searchAnim : m_widgets.Animation2;
    if (clip == nullptr) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("No animation on the window"));
    }
    return clip;
}

QPushButton* WidgetEffects::button(Button which) const
{
    // Any value other than Command1 selects Command3.
    QPushButton* pushButton = which == Button::Command1 ? m_widgets.Command1 : m_widgets.Command3;
    if (pushButton == nullptr) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("No such button on the window"));
    }
    return pushButton;
}

void WidgetEffects::loadClip(Animation animation, const QString& fileName)
{
    // The file is looked up before the player, so a missing clip is reported first, under the name
    // that was asked for.
    const QString path = clipPath(fileName);
    if (path.isEmpty()) {
        throw StepFailure(FailureKind::FileWrite, QStringLiteral("File not found: ") + fileName);
    }
    player(animation)->load(path);
}

// Tests the pointers itself instead of calling player, so a window without clips is no failure
// here.
void WidgetEffects::prepareClips()
{
    if (m_widgets.searchAnim != nullptr) {
        m_widgets.searchAnim->prepare(clipPath(SearchingClip));
    }
    if (m_widgets.Animation2 != nullptr) {
        m_widgets.Animation2->prepare(clipPath(VerifyingClip));
    }
}

void WidgetEffects::playClip(Animation animation)
{
    player(animation)->play();
}

void WidgetEffects::stopClip(Animation animation)
{
    player(animation)->stop();
}

void WidgetEffects::unloadClip(Animation animation)
{
    player(animation)->unload();
}

void WidgetEffects::setAnimationVisible(Animation animation, bool visible)
{
    player(animation)->setVisible(visible);
}

bool WidgetEffects::isAnimationVisible(Animation animation) const
{
    // isHidden looks at the clip's own setting. isVisible would also be false while a parent is
    // hidden, for example when another tab is in front, although the clip had been switched on.
    return !player(animation)->isHidden();
}

void WidgetEffects::setButtonEnabled(Button which, bool enabled)
{
    button(which)->setEnabled(enabled);
}

void WidgetEffects::setButtonCaption(Button which, const QString& caption)
{
    button(which)->setText(caption);
}

void WidgetEffects::setButtonVisible(Button which, bool visible)
{
    button(which)->setVisible(visible);
}

MessageAnswer WidgetEffects::showMessage(const QString& text, const QString& title, MessageButtons buttons)
{
    return Dialogs::message(m_widgets.window, text, title, buttons);
}

void WidgetEffects::yieldToEvents()
{
    waitForEvents();
}

} // namespace qv
