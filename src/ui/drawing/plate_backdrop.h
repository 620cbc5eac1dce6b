#pragma once

// PlateBackdrop caches: what shows through a plate (the wallpaper behind it, treated by the
// plate's material) kept as one image over an area of the screen larger than the plate, so a
// plate that grows, shrinks and moves along its edge on every frame of magnification takes its
// backdrop from the kept image instead of treating the wallpaper again (ComposedPlate composes it).
//
// - The area reaches half the plate's length (at least 64 points) beyond each end, but not beyond
//   the display the plate lies on, and four pixels beyond each side; for a plate at rest, which
//   does not grow, four pixels beyond its ends too. It lies on the screen's pixel
//   grid: a pixel of the image shows the same
//   wherever the area was placed, so a plate drawn over a kept image matches one drawn over a new
//   one.
// - The image is made again when the key (how the material treats the wallpaper, the wallpaper
//   and where it lies) or the pixel density changes, or the plate no longer lies inside the area.
// - The image is there for a plate that changes from frame to frame; a plate at rest lets it go
//   (`release`) and makes it again, over the plate alone, when it is next drawn: from the treated
//   wallpaper the material keeps, which is quick. A plate that grows then makes the whole area.
// Main thread only.

#include "foundation/geometry.h"
#include "ui/drawing/composed_plate.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar::ui {

// How far beyond its ends a new image reaches: room for a plate that grows, or none for one at rest.
enum class PlateBackdropReach { growing, resting };

// One kept image over an area of the screen (points, y up).
class PlateBackdropArea {
public:
    // The area around `plate` that a new image covers, within `within` (the display) where the
    // plate lies inside it.
    static Rect around(const Rect& plate, PlateAxis axis, double density, const std::optional<Rect>& within,
                       PlateBackdropReach reach = PlateBackdropReach::growing);

    // Where the plate's first pixel lies in the image, when `pixels` of it fit there.
    std::optional<QPoint> offsetOf(const Rect& plate, QSize pixels) const;
    // A transparent image over `area`.
    void reset(const Rect& area, double density);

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
    // `within`: the display it stands on, when known; `reach`: how far a new image reaches.
    PlateBackdrop ensure(const Key& key, const Rect& plate, QSize pixels, double density, PlateAxis axis,
                         const std::optional<Rect>& within, const Render& render,
                         PlateBackdropReach reach = PlateBackdropReach::growing) {
        // At rest a plate is drawn over an image made at rest, whatever it was drawn over while it
        // moved, so that every frame at rest shows the same pixels.
        const bool fitsReach = reach == PlateBackdropReach::growing || madeFor_ == PlateBackdropReach::resting;
        if (key_ && *key_ == key && kept_.density() == density && fitsReach) {
            if (const std::optional<QPoint> offset = kept_.offsetOf(plate, pixels)) {
                return {&kept_.image(), *offset, generation_};
            }
        }
        kept_.reset(PlateBackdropArea::around(plate, axis, density, within, reach), density);
        key_ = key;
        madeFor_ = reach;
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

    // Lets the image go; the next plate drawn makes it again.
    void release() {
        kept_ = {};
        key_.reset();
        ++generation_;
    }

private:
    std::optional<Key> key_;
    PlateBackdropArea kept_;
    PlateBackdropReach madeFor_ = PlateBackdropReach::growing;
    std::uint64_t renders_ = 0;
    // Changes whenever the image's pixels do.
    std::uint64_t generation_ = 0;
};

} // namespace zelmar::ui
