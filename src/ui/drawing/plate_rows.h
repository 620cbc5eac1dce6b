#pragma once

// Where a composed plate's pixels go, row by row: a kept image of the plate (ImageRows), or
// straight into the pixels of the image a painter draws on (DeviceRows), where nothing was drawn
// yet, exactly as drawing the composed image there would, but without the image in between and
// only over the part the painter's clips let through. `plateDevice` says when a painter allows
// that: a raster image it can write (premultiplied ARGB32, or RGB32), drawn on at one device pixel
// for each of the plate's pixels (a translation and the device's whole pixel ratio of 1 or 2,
// where Qt places an image at the nearest pixel without resampling it), normal composition at full
// opacity, and clips of whole device pixels: the device's own (the region a widget repaints) and
// at most one rectangle of the painter's.

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace zelmar::ui {

// Rows of a plate of `size()` pixels, of which only `wanted()` are kept: each row's wanted
// columns are written into `row(y)`, then handed on with `done(y)`.
class PlateRows {
public:
    virtual ~PlateRows() = default;
    virtual QSize size() const = 0;
    virtual QRect wanted() const = 0;
    virtual std::uint32_t* row(int y) = 0;
    virtual void done(int y) = 0;
};

// The whole plate, into `image` (premultiplied ARGB32).
class ImageRows final : public PlateRows {
public:
    explicit ImageRows(QImage& image) : image_(image) {}

    QSize size() const override { return image_.size(); }
    QRect wanted() const override { return image_.rect(); }
    std::uint32_t* row(int y) override { return reinterpret_cast<std::uint32_t*>(image_.scanLine(y)); }
    void done(int) override {}

private:
    QImage& image_;
};

// The image a plate can be composed straight into.
struct PlateDevice {
    QImage* image = nullptr;
    // The plate's first pixel in the image.
    QPoint origin;
    // Of the plate's pixels, those the clips let through, in the plate's pixels.
    QRegion visible;
};

// `painter`'s image, when a plate of `pixels` drawn as an image of `density` at `topLeft` (the
// painter's coordinates) can be composed straight into it.
std::optional<PlateDevice> plateDevice(QPainter& painter, QPointF topLeft, QSize pixels, double density);

// Writes each row into the device's pixels, which must be transparent all over what the clips let
// through (a backing store is cleared before a repaint): the plate laid source-over onto nothing
// is the plate itself. A row visible across all its wanted columns is composed there straight,
// others through `line` (kept by the caller so that a plate drawn on every frame does not
// allocate one).
class DeviceRows final : public PlateRows {
public:
    DeviceRows(const PlateDevice& device, QSize pixels, std::vector<std::uint32_t>& line);

    // Whether the device is transparent all over what the clips let through.
    bool isClear() const;
    QSize size() const override { return pixels_; }
    QRect wanted() const override { return wanted_; }
    std::uint32_t* row(int y) override;
    void done(int y) override;
    // The plate composed before, its pixels in `plate`, copied into the device.
    void copy(const QImage& plate);

private:
    // The plate's row `y`, its pixels from `pixels`, copied where it is visible.
    void copyRow(int y, const std::uint32_t* pixels);
    // The device's row under the plate's row `y`, from the device's first pixel.
    std::uint32_t* deviceRow(int y) const;
    // Whether the plate's row `y` is visible across all its wanted columns.
    bool wholeRowVisible(int y) const;

    const PlateDevice& device_;
    QSize pixels_;
    QRect wanted_;
    std::vector<std::uint32_t>& line_;
    // The row is written straight into the device.
    bool straight_ = false;
};

} // namespace zelmar::ui
