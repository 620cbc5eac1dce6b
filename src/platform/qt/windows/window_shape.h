#pragma once

// WindowShape: keeps one translucent window's X bounding shape to the pixels it draws while no
// compositing manager runs (CompositingWatch), so that what lies beneath shows through its clear
// parts (with hard edges) instead of black. The shape follows each frame within the pixels the
// frame drew anew, from their alpha; nothing of the rest is read again. With a compositing manager
// the window has no shape and frames cost nothing here. When a manager stops, the window is asked
// to draw all of itself once, which shapes it; when one starts, the shape goes.
//
// A shaped window takes the pointer only inside its shape. Main thread only.

#include "foundation/observation/signal.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>

class QWidget;

namespace zelmar::platform::qt {

class CompositingWatch;

class WindowShape {
public:
    // `repaintWhole` asks the window for a frame of all of itself.
    WindowShape(QWidget& window, std::function<void()> repaintWhole);
    ~WindowShape();
    WindowShape(const WindowShape&) = delete;
    WindowShape& operator=(const WindowShape&) = delete;

    // Whether frames are to be reported: the window's screen has no compositing manager.
    bool isShaping() const;
    // The window's native window now shows `image` (all of it, in device pixels), of which it drew
    // `pixels` anew. Shapes the window before the server shows what it drew, where the caller can.
    void frameDrawn(const QImage& image, const QRect& pixels);
    // Shows nothing of the window, as for one that never draws.
    void showNothing();

private:
    void compositingChanged();
    void setRegion(const QRegion& region, const QRect& within);

    QWidget& window_;
    std::function<void()> repaintWhole_;
    CompositingWatch* watch_;
    Connection compositingChanged_;
    // The native window region_ is the shape of; a window never shaped shows all of itself.
    std::uint32_t shapedWindow_ = 0;
    QRegion region_;
};

} // namespace zelmar::platform::qt
