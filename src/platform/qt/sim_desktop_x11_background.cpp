/*
 * Paints a window's background into a pixmap on the X server and makes it the window's background,
 * so the server can fill exposed areas without another paint call. The picture is drawn and sent
 * in bands through one small client-side image. A later change of size or content needs another
 * call to show.
 */
#include "platform/qt/sim_desktop_x11_background.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

namespace zelmar::platform::qt {

std::unique_ptr<X11WindowBackground> X11WindowBackground::forWindow(QWidget& window) {
    // Without X11 pixel details for the window there is no background object, and callers get
    // null.
    const auto pixels = X11WindowPixels::of(window);
    if (!pixels) {
        return nullptr;
    }
    return std::unique_ptr<X11WindowBackground>(
        new X11WindowBackground(window, pixels->connection, pixels->window, pixels->depth, pixels->hasAlpha()));
}

X11WindowBackground::X11WindowBackground(QWidget& window, xcb_connection_t* connection, std::uint32_t id,
                                         std::uint8_t depth, bool alpha)
    : window_(window), connection_(connection), id_(id), depth_(depth), alpha_(alpha) {}

void X11WindowBackground::show(const Paint& paint) {
    const qreal ratio = window_.devicePixelRatioF();
    // Device pixels: an 800 by 600 window at ratio 1.5 needs a pixmap of 1200 by 900.
    const QSize pixels = (QSizeF(window_.size()) * ratio).toSize();
    // X gives pixmaps 16-bit sides.
    if (pixels.isEmpty() || pixels.width() > 0x7fff || pixels.height() > 0x7fff) {
        return;
    }
    // A band of rows small enough for one request, and far smaller than the window.
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
    // The limit counts 4-byte units, and 64 bytes are left for the request's header. With 65535
    // units, 262076 bytes remain; a 1920-pixel row takes 7680, so a band has 34 rows. Larger
    // limits stop at 64 rows.
    const std::size_t requestBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4 - 64;
    const int rows = static_cast<int>(std::clamp<std::size_t>(requestBytes / rowBytes, 1, 64));
    QImage band(pixels.width(), rows, alpha_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (band.isNull()) {
        return;
    }
    band.setDevicePixelRatio(ratio);

    // Server resources are created only after the early returns, so those have nothing to free.
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap, id_, static_cast<std::uint16_t>(pixels.width()),
                      static_cast<std::uint16_t>(pixels.height()));
    const xcb_gcontext_t context = xcb_generate_id(connection_);
    xcb_create_gc(connection_, context, pixmap, 0, nullptr);
    for (int top = 0; top < pixels.height(); top += rows) {
        const int height = std::min(rows, pixels.height() - top);
        // The band is reused, so this wipes the rows of the previous one.
        band.fill(Qt::black);
        {
            // The painter's scope ends before the band's bytes are read for sending.
            QPainter painter(&band);
            // The shift is in logical units: top 34 at ratio 2 moves up by 17. The paint function
            // runs once per band in whole-window coordinates, so it must draw the same picture
            // each time.
            painter.translate(0, -top / ratio);
            paint(painter);
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, context,
                      static_cast<std::uint16_t>(pixels.width()), static_cast<std::uint16_t>(height), 0,
                      static_cast<std::int16_t>(top), 0, depth_, static_cast<std::uint32_t>(rowBytes * height),
                      band.constBits());
    }
    xcb_free_gc(connection_, context);
    // The window keeps the pixmap as long as it is its background; our name for it can go now.
    xcb_change_window_attributes(connection_, id_, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(connection_, pixmap);
    // Zero width and height reach to the window's edges, which repaints it all from the new pixmap
    // without sending expose events.
    xcb_clear_area(connection_, 0, id_, 0, 0, 0, 0);
    xcb_flush(connection_);
}

} // namespace zelmar::platform::qt
