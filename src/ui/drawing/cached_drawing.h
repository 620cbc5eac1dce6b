#pragma once

// CachedDrawing: one drawing kept as an image at the painter's pixel density, so that a view drawn
// on every frame makes it again only when what it shows changes. The drawing is made again when
// the key differs from the last one, or the size or the pixel density of the target changes; it
// is otherwise copied to the target as it is. `Key` needs equality. Main thread only.

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <cmath>
#include <cstdint>
#include <optional>

namespace zelmar::ui {

template <typename Key> class CachedDrawing {
public:
    // `render(painter, bounds)` draws into `bounds` (the target's size at the origin) when needed.
    template <typename Render> void draw(QPainter& painter, const QRectF& target, const Key& key, Render&& render) {
        if (target.isEmpty()) {
            return;
        }
        const QPaintDevice* device = painter.device();
        const double density = device ? device->devicePixelRatioF() : 1.0;
        if (!key_ || !(*key_ == key) || size_ != target.size() || density_ != density) {
            image_ =
                QImage(static_cast<int>(std::ceil(target.width() * density)),
                       static_cast<int>(std::ceil(target.height() * density)), QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(density);
            image_.fill(Qt::transparent);
            QPainter drawing(&image_);
            drawing.setRenderHint(QPainter::Antialiasing);
            render(drawing, QRectF(QPointF(0, 0), target.size()));
            drawing.end();
            key_ = key;
            size_ = target.size();
            density_ = density;
            ++renders_;
        }
        painter.drawImage(target.topLeft(), image_);
    }

    // How often the drawing was made.
    std::uint64_t renderCount() const { return renders_; }

private:
    std::optional<Key> key_;
    QSizeF size_;
    double density_ = 0;
    QImage image_;
    std::uint64_t renders_ = 0;
};

} // namespace zelmar::ui
