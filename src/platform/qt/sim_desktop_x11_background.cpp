#include "platform/qt/sim_desktop_x11_background.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace zelmar::platform::qt {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) {
                    return visuals.data;
                }
            }
        }
    }
    return nullptr;
}

std::uint8_t bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            return formats.data->bits_per_pixel;
        }
    }
    return 0;
}

} // namespace

std::unique_ptr<X11WindowBackground> X11WindowBackground::forWindow(QWidget& window) {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return nullptr;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto attributes =
        owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!attributes || !geometry) {
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_visualtype_t* visual = findVisual(setup, attributes->visual);
    // QImage's 32-bit formats are 0xAARRGGBB words, which an LSB-first server reads as they are.
    const bool matches = visual && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                         bitsPerPixel(setup, geometry->depth) == 32 && visual->red_mask == 0xff0000 &&
                         visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff &&
                         (geometry->depth == 24 || geometry->depth == 32);
    if (!matches) {
        return nullptr;
    }
    return std::unique_ptr<X11WindowBackground>(
        new X11WindowBackground(window, connection, id, geometry->depth, geometry->depth == 32));
}

X11WindowBackground::X11WindowBackground(QWidget& window, xcb_connection_t* connection, std::uint32_t id,
                                         std::uint8_t depth, bool alpha)
    : window_(window), connection_(connection), id_(id), depth_(depth), alpha_(alpha) {}

void X11WindowBackground::show(const Paint& paint) {
    const qreal ratio = window_.devicePixelRatioF();
    const QSize pixels = (QSizeF(window_.size()) * ratio).toSize();
    // X gives pixmaps 16-bit sides.
    if (pixels.isEmpty() || pixels.width() > 0x7fff || pixels.height() > 0x7fff) {
        return;
    }
    // A band of rows small enough for one request, and far smaller than the window.
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
    const std::size_t requestBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4 - 64;
    const int rows = static_cast<int>(std::clamp<std::size_t>(requestBytes / rowBytes, 1, 64));
    QImage band(pixels.width(), rows, alpha_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (band.isNull()) {
        return;
    }
    band.setDevicePixelRatio(ratio);

    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap, id_, static_cast<std::uint16_t>(pixels.width()),
                      static_cast<std::uint16_t>(pixels.height()));
    const xcb_gcontext_t context = xcb_generate_id(connection_);
    xcb_create_gc(connection_, context, pixmap, 0, nullptr);
    for (int top = 0; top < pixels.height(); top += rows) {
        const int height = std::min(rows, pixels.height() - top);
        band.fill(Qt::black);
        {
            QPainter painter(&band);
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
    xcb_clear_area(connection_, 0, id_, 0, 0, 0, 0);
    xcb_flush(connection_);
}

} // namespace zelmar::platform::qt
