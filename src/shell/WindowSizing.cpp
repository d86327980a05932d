/*
 * Sizes windows by what their layouts need at a width; both entry points activate the layout
 * first, so that the hints the shared helper reads are up to date.
 */
#include "shell/WindowSizing.h"

#include <QLayout>
#include <QWidget>

namespace qv {

namespace {

int neededHeight(QWidget& window, int width)
{
    const int least = window.minimumSizeHint().height();
    return window.hasHeightForWidth() ? qMax(least, window.heightForWidth(width))
                                      : qMax(least, window.sizeHint().height());
}

} // namespace

void fitToWidth(QWidget& window, int width)
{
    if (window.layout() != nullptr) {
        window.layout()->activate();
    }
    // The width is settled first, as the height of wrapped text depends on it.
    const int fitting = qMax(width, window.minimumSizeHint().width());
    window.resize(fitting, neededHeight(window, fitting));
}

void growToFit(QWidget& window)
{
    if (window.layout() != nullptr) {
        window.layout()->activate();
    }
    const int needed = neededHeight(window, window.width());
    if (needed > window.height()) {
        window.resize(window.width(), needed);
    }
}

} // namespace qv
