#include "docktile/renderer/dock_tile_content_view.h"

#include "docktile/shared/dock_tile_frame.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>

// The canvas handed to the plug-in's draw function.
struct ZelmarDockTileCanvas {
    QPainter* painter;
};

namespace zelmar {

namespace {

DockTileFailure allocationFailure() {
    return DockTileFailure{"Could not allocate the Dock tile pixel buffer"};
}

QColor colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    return QColor(red, green, blue, alpha);
}

const ZelmarDockTileCanvasFunctions kCanvasFunctions{
    .fillRect =
        [](ZelmarDockTileCanvas* canvas, double x, double y, double width, double height, std::uint8_t red,
           std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
            if (canvas && canvas->painter) {
                canvas->painter->fillRect(QRectF(x, y, width, height), colour(red, green, blue, alpha));
            }
        },
    .fillEllipse =
        [](ZelmarDockTileCanvas* canvas, double x, double y, double width, double height, std::uint8_t red,
           std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
            if (canvas && canvas->painter) {
                canvas->painter->setPen(Qt::NoPen);
                canvas->painter->setBrush(colour(red, green, blue, alpha));
                canvas->painter->drawEllipse(QRectF(x, y, width, height));
            }
        },
};

} // namespace

Expected<std::optional<DockTileIconUpdate>, DockTileFailure>
renderDockTileView(const std::optional<ZelmarDockTileContentView>& view) {
    if (!view) {
        return std::optional<DockTileIconUpdate>(DockTileIconUpdate::noCustomImage());
    }
    if (view->layout) {
        view->layout(view->context);
    }
    double width = 0;
    double height = 0;
    view->bounds(view->context, &width, &height);
    if (!(width > 0) || !(height > 0)) {
        double fittingWidth = 0;
        double fittingHeight = 0;
        if (view->fittingSize) {
            view->fittingSize(view->context, &fittingWidth, &fittingHeight);
        }
        if (!(fittingWidth > 0) || !(fittingHeight > 0) || !view->setFrameSize) {
            return std::optional<DockTileIconUpdate>();
        }
        view->setFrameSize(view->context, fittingWidth, fittingHeight);
        view->bounds(view->context, &width, &height);
        if (!(width > 0) || !(height > 0)) {
            return std::optional<DockTileIconUpdate>();
        }
    }
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return unexpected(allocationFailure());
    }
    QImage bitmap(static_cast<int>(kDockTileSide), static_cast<int>(kDockTileSide),
                  QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull() || static_cast<std::size_t>(bitmap.bytesPerLine()) != kDockTileBytesPerRow) {
        return unexpected(allocationFailure());
    }
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.scale(static_cast<double>(kDockTileSide) / width, static_cast<double>(kDockTileSide) / height);
        ZelmarDockTileCanvas canvas{&painter};
        view->draw(view->context, &kCanvasFunctions, &canvas, width, height);
    }
    Bytes pixels(kDockTilePayloadSize);
    std::memcpy(pixels.data(), bitmap.constBits(), pixels.size());
    return std::optional<DockTileIconUpdate>(DockTileIconUpdate::image(std::move(pixels)));
}

} // namespace zelmar
