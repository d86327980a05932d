/*
 * Reports a windowless run as text on standard error, dropping a status text or progress label
 * that merely repeats the one before, and tracks animation visibility in a set.
 */
#include "app/ConsoleEffects.h"

#include <cstdio>

namespace qv {

ConsoleEffects::ConsoleEffects(bool verbose) : m_verbose(verbose), m_err(stderr) {}

void ConsoleEffects::printLine(const QString& line)
{
    m_err << line << '\n';
    // Flushed per line, because QTextStream buffers its output and the text would otherwise show
    // up late during a long run.
    m_err.flush();
}

void ConsoleEffects::setStatusText(const QString& text)
{
    if (m_verbose && text != m_lastStatus) {
        printLine(text);
    }
    m_lastStatus = text;
}

void ConsoleEffects::setProgressLabel(const QString& caption)
{
    // An empty caption prints nothing but is still remembered, so the sequence A, empty, A prints
    // A twice.
    if (!caption.isEmpty() && caption != m_lastLabel) {
        printLine(caption);
    }
    m_lastLabel = caption;
}

void ConsoleEffects::setAnimationVisible(Animation animation, bool visible)
{
    if (visible) {
        m_visible.insert(animation);
    } else {
        m_visible.remove(animation);
    }
}

bool ConsoleEffects::isAnimationVisible(Animation animation) const
{
    return m_visible.contains(animation);
}

MessageAnswer ConsoleEffects::showMessage(const QString& text, const QString& title, MessageButtons buttons)
{
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    printLine((title.isEmpty() ? QStringLiteral("Quorvane") : title) + QStringLiteral(": ") + oneLine);
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

void ConsoleEffects::yieldToEvents()
{
    waitForEvents();
}

} // namespace qv
