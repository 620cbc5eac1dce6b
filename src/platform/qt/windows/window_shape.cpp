#include "platform/qt/windows/window_shape.h"

#include "platform/qt/windows/compositing_watch.h"
#include "platform/qt/windows/x11_window_pixels.h"

#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace zelmar::platform::qt {
namespace {

// A pixel at least this opaque is shown, drawn at full strength; fainter ones (the fringes of
// shadows and antialiased edges) would show as dark specks.
constexpr std::uint32_t kShownAlpha = 0x40;

// The pixels of `image` within `rect` that are shown, as bands of rows with the same runs.
QRegion shownPixels(const QImage& image, const QRect& rect) {
    std::vector<QRect> rects;
    std::vector<QRect> row;
    // Where the lowest band starts in `rects`.
    std::size_t bandStart = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        row.clear();
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right();) {
            while (x <= rect.right() && (line[x] >> 24) < kShownAlpha) {
                ++x;
            }
            const int start = x;
            while (x <= rect.right() && (line[x] >> 24) >= kShownAlpha) {
                ++x;
            }
            if (x > start) {
                row.emplace_back(start, y, x - start, 1);
            }
        }
        // A row with the same runs as the band above it makes the band taller.
        const bool extends =
            !row.empty() && rects.size() - bandStart == row.size() && rects[bandStart].bottom() == y - 1 && [&] {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const QRect& above = rects[bandStart + i];
                    if (above.left() != row[i].left() || above.right() != row[i].right()) {
                        return false;
                    }
                }
                return true;
            }();
        if (extends) {
            for (std::size_t i = bandStart; i < rects.size(); ++i) {
                rects[i].setBottom(y);
            }
        } else if (!row.empty()) {
            bandStart = rects.size();
            rects.insert(rects.end(), row.begin(), row.end());
        }
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

std::vector<xcb_rectangle_t> xcbRectangles(const QRegion& region) {
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& rect : region) {
        rectangles.push_back({static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                              static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())});
    }
    return rectangles;
}

void combine(xcb_connection_t* connection, xcb_window_t window, xcb_shape_op_t operation, const QRegion& region) {
    const auto rectangles = xcbRectangles(region);
    xcb_shape_rectangles(connection, operation, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
}

} // namespace

WindowShape::WindowShape(QWidget& window, std::function<void()> repaintWhole)
    : window_(window), repaintWhole_(std::move(repaintWhole)), watch_(CompositingWatch::ofApplication()) {
    if (watch_ != nullptr) {
        compositingChanged_ = watch_->changed().connect([this] { compositingChanged(); });
    }
}

WindowShape::~WindowShape() = default;

bool WindowShape::isShaping() const {
    return watch_ != nullptr && !watch_->isCompositing();
}

void WindowShape::frameDrawn(const QImage& image, const QRect& pixels) {
    if (!isShaping() || image.depth() != 32 || !image.hasAlphaChannel()) {
        return;
    }
    const QRect drawn = pixels & image.rect();
    if (drawn.isEmpty()) {
        return;
    }
    setRegion(shownPixels(image, drawn), drawn);
}

void WindowShape::showNothing() {
    if (isShaping()) {
        const QRect all(QPoint(), window_.size() * window_.devicePixelRatioF());
        setRegion(QRegion(), all);
    }
}

void WindowShape::setRegion(const QRegion& shown, const QRect& within) {
    xcb_connection_t* connection = qtX11Connection();
    const auto window = static_cast<std::uint32_t>(window_.internalWinId());
    if (connection == nullptr || window == 0) {
        return;
    }
    if (window != shapedWindow_) {
        // The first shape is set whole: a window without one shows all of itself as large as the
        // server has it, which may be larger than Qt has it yet (a resize Qt has not taken), and a
        // change made from Qt's size would leave the rest shown, black, for good. What lies outside
        // `within` shows as the window did so far; a shape then stays as it is when the window grows.
        shapedWindow_ = window;
        region_ = (QRegion(QRect(QPoint(), window_.size() * window_.devicePixelRatioF())) - within) | shown;
        combine(connection, window, XCB_SHAPE_SO_SET, region_);
        xcb_flush(connection);
        return;
    }
    // Only what changes within the drawn pixels is sent, so unchanged pixels never flicker.
    const QRegion hidden = (region_ & within) - shown;
    const QRegion added = shown - region_;
    region_ = (region_ - within) | shown;
    if (hidden.isEmpty() && added.isEmpty()) {
        return;
    }
    if (!hidden.isEmpty()) {
        combine(connection, window, XCB_SHAPE_SO_SUBTRACT, hidden);
    }
    if (!added.isEmpty()) {
        combine(connection, window, XCB_SHAPE_SO_UNION, added);
    }
    xcb_flush(connection);
}

void WindowShape::compositingChanged() {
    if (isShaping()) {
        repaintWhole_();
        return;
    }
    xcb_connection_t* connection = qtX11Connection();
    if (shapedWindow_ != 0 && connection != nullptr && shapedWindow_ == window_.internalWinId()) {
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, shapedWindow_, 0, 0, XCB_NONE);
        xcb_flush(connection);
    }
    shapedWindow_ = 0;
    region_ = QRegion();
}

} // namespace zelmar::platform::qt
