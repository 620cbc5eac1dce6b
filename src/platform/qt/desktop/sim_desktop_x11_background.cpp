#include "platform/qt/desktop/sim_desktop_x11_background.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

namespace zelmar::platform::qt {

std::unique_ptr<X11WindowBackground> X11WindowBackground::forWindow(QWidget& window) {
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

X11WindowBackground::~X11WindowBackground() {
    freePixmap();
}

void X11WindowBackground::freePixmap() {
    // Once the application is gone, so is its connection, and the server freed the pixmap with it.
    if (pixmap_ != 0 && QCoreApplication::instance() != nullptr) {
        // The window keeps the pixmap as long as it is its background; only our name for it goes.
        xcb_free_pixmap(connection_, pixmap_);
        pixmap_ = 0;
    }
}

void X11WindowBackground::show(const Paint& paint) {
    const qreal ratio = window_.devicePixelRatioF();
    const QSize pixels = (QSizeF(window_.size()) * ratio).toSize();
    // X gives pixmaps 16-bit sides.
    if (pixels.isEmpty() || pixels.width() > 0x7fff || pixels.height() > 0x7fff) {
        return;
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap, id_, static_cast<std::uint16_t>(pixels.width()),
                      static_cast<std::uint16_t>(pixels.height()));
    freePixmap();
    pixmap_ = pixmap;
    pixmapPixels_ = pixels;
    pixmapRatio_ = ratio;
    drawPart(QRect(QPoint(0, 0), pixels), paint);
    xcb_change_window_attributes(connection_, id_, XCB_CW_BACK_PIXMAP, &pixmap_);
    xcb_clear_area(connection_, 0, id_, 0, 0, 0, 0);
    xcb_flush(connection_);
}

void X11WindowBackground::showPart(const QRectF& changed, const Paint& paint) {
    const qreal ratio = window_.devicePixelRatioF();
    const QSize pixels = (QSizeF(window_.size()) * ratio).toSize();
    if (pixmap_ == 0 || pixels != pixmapPixels_ || ratio != pixmapRatio_) {
        show(paint);
        return;
    }
    // Only the columns the change reaches: a window leaving the desktop changes its own width of the
    // rows, not the display's.
    const QRect part =
        QRectF(changed.topLeft() * ratio, changed.size() * ratio).toAlignedRect() & QRect(QPoint(0, 0), pixels);
    if (part.isEmpty()) {
        return;
    }
    drawPart(part, paint);
    xcb_clear_area(connection_, 0, id_, static_cast<std::int16_t>(part.left()), static_cast<std::int16_t>(part.top()),
                   static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height()));
    xcb_flush(connection_);
}

void X11WindowBackground::drawPart(const QRect& part, const Paint& paint) {
    const QSize pixels = pixmapPixels_;
    // A band of rows small enough for one request, and far smaller than the window. Bands always
    // start at multiples of their height (that of a band as wide as the window), so a part drawn
    // again matches the whole picture exactly.
    const std::size_t requestBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4 - 64;
    const int rows =
        static_cast<int>(std::clamp<std::size_t>(requestBytes / (static_cast<std::size_t>(pixels.width()) * 4), 1, 64));
    const std::size_t rowBytes = static_cast<std::size_t>(part.width()) * 4;
    QImage band(part.width(), rows, alpha_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (band.isNull()) {
        return;
    }
    band.setDevicePixelRatio(pixmapRatio_);
    const xcb_gcontext_t context = xcb_generate_id(connection_);
    xcb_create_gc(connection_, context, pixmap_, 0, nullptr);
    const double left = part.left() / pixmapRatio_;
    for (int first = part.top() / rows * rows; first <= part.bottom() && first < pixels.height(); first += rows) {
        const int height = std::min(rows, pixels.height() - first);
        band.fill(Qt::black);
        {
            QPainter painter(&band);
            painter.translate(-left, -first / pixmapRatio_);
            paint(painter, QRectF(left, first / pixmapRatio_, part.width() / pixmapRatio_, height / pixmapRatio_));
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, context,
                      static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(height),
                      static_cast<std::int16_t>(part.left()), static_cast<std::int16_t>(first), 0, depth_,
                      static_cast<std::uint32_t>(rowBytes * height), band.constBits());
        rowsDrawn_ += static_cast<std::uint64_t>(height);
        pixelsDrawn_ += static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(part.width());
    }
    xcb_free_gc(connection_, context);
}

} // namespace zelmar::platform::qt
