#pragma once

// FramePresentingWindow: a window that paints on screen (Qt::WA_PaintOnScreen) and can draw part
// of itself and put it on screen at once. Widgets inside it hand it their own repaints this way,
// without Qt's repaint machinery (dirty marking, an update request, a paint event) around each
// frame; what Qt itself asks to repaint still comes to the window as paint events.
// Main thread only.

#include <QRect>

namespace zelmar::ui {

class FramePresentingWindow {
public:
    // Draws `rect` of the window (window coordinates) and puts it on screen now. False when it
    // cannot (not exposed, or no way of its own to present): the caller then asks Qt to repaint.
    virtual bool presentNow(const QRect& rect) = 0;

protected:
    ~FramePresentingWindow() = default;
};

} // namespace zelmar::ui
