#pragma once

// Where a composed plate's pixels go, row by row: a kept image of the plate (ImageRows), or
// straight into the pixels of the image a painter draws on (DeviceRows), exactly as drawing the
// composed image there would, but without the image in between and only over the part the
// painter's clips let through. `plateDevice` says when a painter allows
// that: a raster image it can write (premultiplied ARGB32, or RGB32), drawn on at one device pixel
// for each of the plate's pixels (a translation and the device's whole pixel ratio of 1 or 2,
// where Qt places an image at the nearest pixel without resampling it), normal composition at full
// opacity, and clips Qt's raster engine is known to cut there: the device's own (the region a
// widget repaints) and at most one rectangle of the painter's, each of whose edges falls on a whole
// device pixel or lies a pixel or more clear of the plate.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVarLengthArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace zelmar::ui {

// Rows of a plate of `size()` pixels, of which only the rectangles of `parts()` are kept: each
// part's row is written into `row(part, y)` (its first pixel that of the part's left column), then
// handed on with `done(part, y)`.
class PlateRows {
public:
    virtual ~PlateRows() = default;
    virtual QSize size() const = 0;
    virtual std::span<const QRect> parts() const = 0;
    virtual std::uint32_t* row(std::size_t part, int y) = 0;
    virtual void done(std::size_t part, int y) = 0;
};

// The plate's pixels within `band`, into `image` (premultiplied ARGB32, the plate's size).
class ImageRows final : public PlateRows {
public:
    ImageRows(QImage& image, const QRect& band) : image_(image), part_(band & image.rect()) {}
    explicit ImageRows(QImage& image) : ImageRows(image, image.rect()) {}

    QSize size() const override { return image_.size(); }
    std::span<const QRect> parts() const override { return {&part_, 1}; }
    std::uint32_t* row(std::size_t, int y) override {
        return reinterpret_cast<std::uint32_t*>(image_.scanLine(y)) + part_.left();
    }
    void done(std::size_t, int) override {}

private:
    QImage& image_;
    QRect part_;
};

// The image a plate can be composed straight into.
struct PlateDevice {
    QImage* image = nullptr;
    // The plate's first pixel in the image.
    QPoint origin;
    // Of the plate's pixels, those the clips let through, in the plate's pixels: rectangles that
    // do not overlap, mostly one (kept in place: a plate is drawn on every frame).
    QVarLengthArray<QRect, 4> visible;
    // What the device holds there is to be written over whole, unlooked at (settleUncleared).
    bool overwrites = false;
};

// `painter`'s image, when a plate of `pixels` drawn as an image of `density` at `topLeft` (the
// painter's coordinates) can be composed straight into it.
std::optional<PlateDevice> plateDevice(QPainter& painter, QPointF topLeft, QSize pixels, double density);

// Settles the pixels the frame being drawn into `painter`'s device left uncleared for its first
// drawing (platform::qt::UnclearedPixels), a plate, which `device` describes where it can be
// composed straight into the device: where its visible parts lie within them, they are left for
// the plate to write whole (`overwrites`) and the rest is cleared; otherwise all are cleared.
void settleUncleared(QPainter& painter, PlateDevice* device);

// Whether the first row of each of the device's visible parts is transparent: a device drawn on
// all over (an opaque window) is told at once, and Qt lays a plate over it faster than rows do.
bool startsClear(const PlateDevice& device);

// Writes the plate's pixels within `band` into the device's pixels, one part for each rectangle of
// what the clips let through there, exactly as Qt lays an image source-over. A row of a part that
// is transparent on the device (a backing store is cleared before a repaint), or that the device
// overwrites, takes the plate as it is: it is composed there straight. Any other goes through `line` (kept by the
// caller so that a plate drawn on every frame does not allocate one) and is laid over what the device holds. Each row
// is looked at just before it is written, so the look costs little more than the write.
class DeviceRows final : public PlateRows {
public:
    DeviceRows(const PlateDevice& device, QSize pixels, const QRect& band, std::vector<std::uint32_t>& line);

    QSize size() const override { return pixels_; }
    std::span<const QRect> parts() const override { return {parts_.data(), static_cast<std::size_t>(parts_.size())}; }
    std::uint32_t* row(std::size_t part, int y) override;
    void done(std::size_t part, int y) override;
    // The plate composed before, its pixels in `plate` from `at`, laid into the device.
    void copy(const QImage& plate, QPoint at = {});

private:
    // The device's pixel under the plate's pixel at `x`, `y`.
    std::uint32_t* devicePixel(int x, int y) const {
        return reinterpret_cast<std::uint32_t*>(bits_ + static_cast<qsizetype>(origin_.y() + y) * bytesPerLine_) +
               (origin_.x() + x);
    }

    // The device's pixels, taken once: each look at a QImage's pixels sees whether to copy them.
    uchar* bits_;
    qsizetype bytesPerLine_;
    QPoint origin_;
    QSize pixels_;
    // Held in place: a plate writes through a few of these on every frame.
    QVarLengthArray<QRect, 4> parts_;
    std::vector<std::uint32_t>& line_;
    bool overwrites_;
    // The row is written straight into the device.
    bool straight_ = false;
};

} // namespace zelmar::ui
