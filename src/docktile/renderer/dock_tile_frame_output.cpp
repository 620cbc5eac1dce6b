#include "docktile/renderer/dock_tile_frame_output.h"

#include "docktile/shared/dock_tile_frame.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

// The canvas handed to the plug-in's draw function.
struct ZelmarDockTileCanvas {
    QPainter* painter;
};

namespace zelmar {

namespace {

Expected<void, Error> writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return unexpected(Error::posix(written < 0 ? errno : EIO));
        }
        done += static_cast<std::size_t>(written);
    }
    return {};
}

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

Expected<void, Error> DockTileFrameOutput::send(const DockTileIconUpdate& update) {
    if (lastUpdate_ && *lastUpdate_ == update) {
        return {};
    }
    const Bytes header = DockTileFrame::header(update);
    if (auto written = writeAll(fd_, header.data(), header.size()); !written) {
        return written;
    }
    if (update.isImage()) {
        if (auto written = writeAll(fd_, update.pixels().data(), update.pixels().size()); !written) {
            return written;
        }
    }
    lastUpdate_ = update;
    return {};
}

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

Expected<void, Error> renderDockTile(const ObservedDockTile& tile, DockTileFrameOutput& output,
                                     std::string_view program) {
    Expected<std::optional<DockTileIconUpdate>, DockTileFailure> rendered = renderDockTileView(tile.contentView());
    if (!rendered) {
        return unexpected(rendered.error().asError(program));
    }
    if (!*rendered) {
        return {};
    }
    return output.send(**rendered);
}

} // namespace zelmar
