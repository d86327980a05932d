#pragma once

class QWidget;

namespace qv {

// A layout does not grow its window for labels that wrap, so a window sized
// by its size hint squeezes its other rows when such a label needs more
// lines (a larger font, a longer text shown later). These size a window by
// the height its layout needs at the window's width.

// At least `width` (more when the layout needs it) and the height needed there.
void fitToWidth(QWidget& window, int width);
// Taller when the layout now needs more height at the window's width; never smaller.
void growToFit(QWidget& window);

} // namespace qv
