#include "palette/item_views/icon/running_indicator_dot.h"

#include <QImage>
#include <QPainter>
#include <QRgba64>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/drawing/plate_rows.h"

namespace zelmar {
namespace {

// Discs kept: a frame shows a few at fractions of their own (the magnified cells', the cells on
// each side of them) and the rest at shared ones.
constexpr std::size_t kKeptDots = 32;
// Beyond this the device's coordinates lose the fractions the key holds.
constexpr double kLargestCoordinate = 1 << 24;

// What a disc's pixels depend on: its centre within its device pixel, its radius, colour and scale.
struct DotKey {
    double x = 0;
    double y = 0;
    double radius = 0;
    quint64 color = 0;
    double scale = 1;

    bool operator==(const DotKey&) const = default;
};

void fillDot(QPainter& painter, QPointF centre, double radius, const QColor& color) {
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setPen(pen);
    painter.setBrush(brush);
}

class DotImages {
public:
    // The disc of `key`, its centre `margin` device pixels and its fraction from the top left.
    const QImage& image(const DotKey& key, const QColor& color, int margin) {
        ++clock_;
        Dot* oldest = nullptr;
        for (Dot& dot : dots_) {
            if (dot.key == key) {
                dot.used = clock_;
                return dot.image;
            }
            if (oldest == nullptr || dot.used < oldest->used) {
                oldest = &dot;
            }
        }
        if (dots_.size() < kKeptDots) {
            oldest = &dots_.emplace_back();
        }
        QImage image(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(key.scale);
        QPainter painter(&image);
        fillDot(painter, QPointF((margin + key.x) / key.scale, (margin + key.y) / key.scale), key.radius, color);
        painter.end();
        *oldest = Dot{key, std::move(image), clock_};
        return oldest->image;
    }

private:
    struct Dot {
        DotKey key;
        QImage image;
        std::uint64_t used = 0;
    };

    std::vector<Dot> dots_;
    std::uint64_t clock_ = 0;
};

} // namespace

void drawRunningIndicatorDot(QPainter& painter, QPointF centre, double diameter, const QColor& color) {
    const double radius = diameter / 2;
    const QTransform toDevice = painter.deviceTransform();
    const double scale = toDevice.m11();
    const QPointF at = toDevice.map(centre);
    if (toDevice.type() > QTransform::TxScale || toDevice.m22() != scale || (scale != 1 && scale != 2) ||
        !(radius > 0 && radius < 64) || !(std::abs(at.x()) < kLargestCoordinate) ||
        !(std::abs(at.y()) < kLargestCoordinate)) {
        fillDot(painter, centre, radius, color);
        return;
    }
    const QPointF pixel(std::floor(at.x()), std::floor(at.y()));
    const int margin = static_cast<int>(std::ceil(radius * scale)) + 2;
    const QSize size(2 * margin + 1, 2 * margin + 1);
    const std::optional<ui::PlateDevice> device =
        ui::plateDevice(painter, toDevice.inverted().map(pixel - QPointF(margin, margin)), size, scale);
    if (!device) {
        fillDot(painter, centre, radius, color);
        return;
    }
    // Kept from frame to frame, for every palette: the views draw on the main thread.
    static DotImages images;
    static std::vector<std::uint32_t> line;
    const DotKey key{at.x() - pixel.x(), at.y() - pixel.y(), radius, color.rgba64(), scale};
    ui::DeviceRows(*device, size, QRect(QPoint(), size), line).copy(images.image(key, color, margin));
}

} // namespace zelmar
