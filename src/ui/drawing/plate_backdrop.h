#pragma once

// PlateBackdrop caches: what shows through a plate (the wallpaper behind it, treated by the
// plate's material) kept as one image over an area of the screen larger than the plate, so a
// plate that grows, shrinks and moves along its edge on every frame of magnification takes its
// backdrop from the kept image instead of treating the wallpaper again (ComposedPlate composes it).
//
// - The area reaches half the plate's length (at least 64 points) beyond each end, but not beyond
//   the display the plate lies on, and four pixels beyond each side, and lies on the screen's pixel
//   grid: a pixel of the image shows the same
//   wherever the area was placed, so a plate drawn over a kept image matches one drawn over a new
//   one.
// - The image is made again when the key (how the material treats the wallpaper, the wallpaper
//   and where it lies) or the pixel density changes, or the plate no longer lies inside the area.
// - What lies beyond the plate's ends is there for a plate that grows; once the plate is at rest
//   the image keeps only the part the plate last drawn covers, and a plate that grows again makes
//   the whole area anew.
// Main thread only.

#include "foundation/geometry.h"
#include "ui/drawing/composed_plate.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar::ui {

// One kept image over an area of the screen (points, y up).
class PlateBackdropArea {
public:
    // The area around `plate` that a new image covers, within `within` (the display) where the
    // plate lies inside it.
    static Rect around(const Rect& plate, PlateAxis axis, double density, const std::optional<Rect>& within);

    // Where the plate's first pixel lies in the image, when `pixels` of it fit there.
    std::optional<QPoint> offsetOf(const Rect& plate, QSize pixels) const;
    // A transparent image over `area`.
    void reset(const Rect& area, double density);
    // Keeps only the image's pixels in `pixels` (within it), and the area they cover.
    void crop(const QRect& pixels);

    const Rect& area() const { return area_; }
    double density() const { return density_; }
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

private:
    Rect area_;
    double density_ = 0;
    QImage image_;
};

template <typename Key> class KeptPlateBackdrop {
public:
    // `render(painter, bounds, area)`: draws the backdrop over `area` (screen points) at `bounds`.
    using Render = std::function<void(QPainter& painter, const QRectF& bounds, const Rect& area)>;

    // `plate`: where the plate lies on screen; `pixels`: at least its size in device pixels;
    // `within`: the display it stands on, when known.
    PlateBackdrop ensure(const Key& key, const Rect& plate, QSize pixels, double density, PlateAxis axis,
                         const std::optional<Rect>& within, const Render& render) {
        asked_ = Asked{plate, pixels, axis};
        if (key_ && *key_ == key && kept_.density() == density) {
            if (const std::optional<QPoint> offset = kept_.offsetOf(plate, pixels)) {
                return {&kept_.image(), *offset, generation_};
            }
        }
        kept_.reset(PlateBackdropArea::around(plate, axis, density, within), density);
        key_ = key;
        {
            QPainter drawing(&kept_.image());
            drawing.setRenderHint(QPainter::Antialiasing);
            render(drawing, QRectF(0, 0, kept_.area().width(), kept_.area().height()), kept_.area());
        }
        ++renders_;
        ++generation_;
        return {&kept_.image(), kept_.offsetOf(plate, pixels).value_or(QPoint()), generation_};
    }

    // How often the image was made.
    std::uint64_t renderCount() const { return renders_; }
    qsizetype keptBytes() const { return kept_.image().sizeInBytes(); }

    // Keeps only what lies behind the plate last drawn, and the few pixels beside its ends that
    // the rounding of where it starts may reach.
    void keepOnlyBehindPlate() {
        if (!asked_ || kept_.image().isNull()) {
            return;
        }
        const std::optional<QPoint> offset = kept_.offsetOf(asked_->plate, asked_->pixels);
        if (!offset) {
            return;
        }
        const bool horizontal = asked_->axis == PlateAxis::horizontal;
        const QRect image = kept_.image().rect();
        const QRect behind =
            horizontal ? QRect(offset->x() - kEndPixels, 0, asked_->pixels.width() + 2 * kEndPixels, image.height())
                       : QRect(0, offset->y() - kEndPixels, image.width(), asked_->pixels.height() + 2 * kEndPixels);
        const QRect kept = behind.intersected(image);
        if (kept != image) {
            kept_.crop(kept);
            ++generation_;
        }
    }

private:
    static constexpr int kEndPixels = 4;

    struct Asked {
        Rect plate;
        QSize pixels;
        PlateAxis axis = PlateAxis::horizontal;
    };

    std::optional<Key> key_;
    std::optional<Asked> asked_;
    PlateBackdropArea kept_;
    std::uint64_t renders_ = 0;
    // Changes whenever the image's pixels do.
    std::uint64_t generation_ = 0;
};

} // namespace zelmar::ui
