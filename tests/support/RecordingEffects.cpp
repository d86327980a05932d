/*
 * Takes the place of the program's window and writes what is asked of it into a log. Beside the
 * log it keeps just enough state to react as a window would: which animations have a clip loaded
 * and which are visible. Message boxes take their answers from a queue the test fills, and every
 * yield calls the test's hook, so a test can steer the running code from inside. Afterwards, or
 * from the hook, the test filters the log by prefix.
 */
#include "support/RecordingEffects.h"

#include "core/ListModel.h"
#include "core/StepFailure.h"

namespace qv::test {

// The name used in the log lines. Every value but searchAnim comes out as "Animation2", so a new
// enumerator needs its own case here.
QString nameOf(Animation animation)
{
    return animation == Animation::searchAnim ? QStringLiteral("searchAnim") : QStringLiteral("Animation2");
}

QString nameOf(Button button)
{
    return button == Button::Command1 ? QStringLiteral("Command1") : QStringLiteral("Command3");
}

void RecordingEffects::setStatusText(const QString& text)
{
    lines << QStringLiteral("status:") + text;
    statusTexts << text;
}

void RecordingEffects::repaintStatusBar()
{
    lines << QStringLiteral("repaint:StatusBar");
}

void RecordingEffects::setProgressLabel(const QString& caption)
{
    lines << QStringLiteral("label:") + caption;
}

void RecordingEffects::repaintList(const ListModel& list)
{
    lines << QStringLiteral("repaint:") + list.name();
}

void RecordingEffects::recordClip(Animation animation, const QString& what)
{
    // Both values go into one arg() call, so a "%1" inside a file name is kept as it is.
    lines << QStringLiteral("clip:%1:%2").arg(nameOf(animation), what);
}

void RecordingEffects::loadClip(Animation animation, const QString& fileName)
{
    // Logged before the check, so a load that throws still leaves its line.
    recordClip(animation, QStringLiteral("load:") + fileName);
    // The name must match an entry exactly as the caller passes it, including any folder. On a
    // throw m_loaded is untouched: a clip loaded earlier still counts as loaded.
    if (!existingClips.contains(fileName)) {
        throw StepFailure(FailureKind::FileWrite, QStringLiteral("File not found: ") + fileName);
    }
    m_loaded.insert(animation);
}

void RecordingEffects::playClip(Animation animation)
{
    recordClip(animation, QStringLiteral("play"));
    // Needs a successful loadClip for the same animation with no unloadClip since; stopClip does
    // not undo the load.
    if (!m_loaded.contains(animation)) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("No clip loaded"));
    }
}

void RecordingEffects::stopClip(Animation animation)
{
    recordClip(animation, QStringLiteral("stop"));
}

void RecordingEffects::unloadClip(Animation animation)
{
    recordClip(animation, QStringLiteral("unload"));
    // Visibility is kept apart: an unloaded animation stays visible until it is hidden.
    m_loaded.remove(animation);
}

void RecordingEffects::setAnimationVisible(Animation animation, bool visible)
{
    recordClip(animation, visible ? QStringLiteral("show") : QStringLiteral("hide"));
    if (visible) {
        m_visible.insert(animation);
    } else {
        m_visible.remove(animation);
    }
}

bool RecordingEffects::isAnimationVisible(Animation animation) const
{
    return m_visible.contains(animation);
}

void RecordingEffects::setButtonEnabled(Button button, bool enabled)
{
    lines << QStringLiteral("button:%1:%2").arg(nameOf(button), enabled ? QStringLiteral("enable")
                                                                          : QStringLiteral("disable"));
}

void RecordingEffects::setButtonCaption(Button button, const QString& caption)
{
    lines << QStringLiteral("button:%1:caption:%2").arg(nameOf(button), caption);
}

void RecordingEffects::setButtonVisible(Button button, bool visible)
{
    lines << QStringLiteral("button:%1:%2").arg(nameOf(button), visible ? QStringLiteral("show")
                                                                          : QStringLiteral("hide"));
}

MessageAnswer RecordingEffects::showMessage(const QString& text, const QString& title, MessageButtons buttons)
{
    lines << QStringLiteral("message:%1:%2").arg(title, text);
    // Each box takes one queued answer, in order, whatever buttons it offers, so a test must queue
    // answers that fit the boxes it expects.
    if (!nextAnswers.isEmpty()) {
        return nextAnswers.dequeue();
    }
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

void RecordingEffects::yieldToEvents()
{
    // Counted before the hook runs, so the hook sees 1 at the first yield and can act at, say, the
    // third.
    ++yields;
    if (onYield) {
        onYield();
    }
    waitForEvents();
}

QStringList RecordingEffects::linesStartingWith(const QString& prefix) const
{
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix)) {
            found << line;
        }
    }
    return found;
}

QStringList RecordingEffects::textsAfter(const QString& prefix) const
{
    QStringList found;
    // For the prefix "label:" the line "label:Level 1" gives "Level 1"; later colons stay in the
    // text.
    for (const QString& line : linesStartingWith(prefix)) {
        found << line.mid(prefix.size());
    }
    return found;
}

} // namespace qv::test
