#pragma once

// X11WindowBackground: keeps a window's whole picture in the X server, as the window's background
// pixmap, so the process holds no full-window buffer: the server repaints exposed parts itself.
// A picture is drawn in bands of rows into one small image, each band sent to the pixmap, and the
// image is freed once the bands are sent. The pixmap is kept (in the server) so that a change to a
// part of the picture redraws only that part of the bands it reaches. Only for opaque windows that change rarely (the
// simulated desktop); a window painted through Qt's backing store must not use it.

#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QWidget;
struct xcb_connection_t;

namespace zelmar::platform::qt {

class X11WindowBackground {
public:
    // Paints the picture in the window's device-independent coordinates; the painter is translated to
    // the band being drawn, and `band` is the part of the picture it covers: what lies wholly outside
    // it need not be painted.
    using Paint = std::function<void(QPainter& painter, const QRectF& band)>;

    // Null when the application does not run on X, or when the window's pixels are not 32-bit
    // little-endian RGB that a QImage can fill directly. Creates the window's native window.
    static std::unique_ptr<X11WindowBackground> forWindow(QWidget& window);

    ~X11WindowBackground();
    X11WindowBackground(const X11WindowBackground&) = delete;
    X11WindowBackground& operator=(const X11WindowBackground&) = delete;

    // Draws the picture at the window's current size and device pixel ratio and shows it.
    void show(const Paint& paint);
    // Draws again only what `changed` (device-independent) covers of the bands of rows it reaches,
    // and shows it; the whole picture when the window's size or pixel ratio changed since the last one.
    void showPart(const QRectF& changed, const Paint& paint);
    // Device pixel rows drawn since the background was made, and the device pixels in them.
    std::uint64_t rowsDrawn() const { return rowsDrawn_; }
    std::uint64_t pixelsDrawn() const { return pixelsDrawn_; }

private:
    X11WindowBackground(QWidget& window, xcb_connection_t* connection, std::uint32_t id, std::uint8_t depth,
                        bool alpha);
    // Draws `part` (device pixels; its rows rounded out to whole bands) into the kept pixmap.
    void drawPart(const QRect& part, const Paint& paint);
    void freePixmap();

    QWidget& window_;
    xcb_connection_t* connection_;
    std::uint32_t id_;
    std::uint8_t depth_;
    bool alpha_;
    std::uint32_t pixmap_ = 0;
    QSize pixmapPixels_;
    qreal pixmapRatio_ = 0;
    std::uint64_t rowsDrawn_ = 0;
    std::uint64_t pixelsDrawn_ = 0;
};

} // namespace zelmar::platform::qt
