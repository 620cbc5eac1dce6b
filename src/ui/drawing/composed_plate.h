#pragma once

// ComposedPlate: a plate whose length changes on every frame (a magnified palette's background)
// drawn by composing kept images instead of drawing it again. It relies on two facts of such a
// plate:
//
// - What it shows is affine in what lies behind it: every layer is laid over the backdrop, added
//   to it or scales it, so each pixel is `face + show × backdrop`, with `face` (what the plate adds)
//   and `show` (how much of the backdrop comes through) independent of the backdrop, never more
//   than the plate's `cover` (added layers saturate before the plate's shape cuts them). All three
//   are taken from drawings of the plate with a stand-in backdrop of one colour: transparent,
//   which leaves `face`; half-transparent white, which adds half of `show` (half, so that added
//   layers do not saturate); opaque white, which gives `cover`. The caller's `render(painter,
//   bounds, standIn, along)` draws the plate at `bounds` with the stand-in where its backdrop
//   would go.
// - Away from its ends (`endLength` points at each end along the plate's axis: corners, fades) it
//   is uniform along its length, but for gradients that run along the whole length. The face is
//   drawn at a short length, its ends and a short middle, with every such gradient at its colour
//   at the start and again at the end (`render`'s `along`, 0 or 1), and a plate of any length
//   takes its ends from the face and repeats the middle, blending the two drawings by where each
//   line lies along the plate; drawings that agree are kept once.
//
// The backdrop is the caller's image in device pixels, larger than the plate (it is kept while the
// plate moves and grows over it), with the plate's first pixel at `offset`. Faces are drawn again
// when the key, the thickness, the pixel density, the axis or the end length changes. A face is
// drawn for each eighth of a pixel the plate's length ends in (the last eight are kept), and the
// rest of the fraction is taken between two lines of the face's end; a plate too short for its
// two ends is drawn at its own length, in eighths of a pixel. The result is the image a drawing at
// `target`'s size would give, drawn at `target`'s top left. It is composed into a kept image, which
// later frames draw while the length, the face and the backdrop (its image, generation or offset)
// stay as they were; but where the painter's device allows it (plateDevice), it is written
// straight into the device's pixels, only where the clips let it through. Only a plate's ends are
// composed where the face has no gradient along the length: its middle is copied from a
// PlateMiddle kept over the whole backdrop, straight into the device, and only the ends are kept.
// Elsewhere a plate that changes on every frame is composed straight into the device, and a kept
// one copied there. A frame that leaves the pixels it repaints uncleared for its first drawing,
// the plate (platform::qt::UnclearedPixels), has the plate write them whole where it lies within
// them, and the rest cleared. Main thread only.

#include "ui/drawing/plate_rows.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar::ui {

enum class PlateAxis { horizontal, vertical };

// An image of `size` points at `density` pixels a point, transparent, with `render(painter,
// bounds)` drawn into it (antialiased; `bounds` its whole rectangle).
template <typename Render> QImage drawnImage(QSizeF size, double density, Render&& render) {
    QImage image(static_cast<int>(std::ceil(size.width() * density)),
                 static_cast<int>(std::ceil(size.height() * density)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(Qt::transparent);
    QPainter drawing(&image);
    drawing.setRenderHint(QPainter::Antialiasing);
    render(drawing, QRectF(QPointF(0, 0), size));
    drawing.end();
    return image;
}

// What lies behind a plate: device pixels, the plate's first pixel at `offset`.
struct PlateBackdrop {
    const QImage* image = nullptr;
    QPoint offset;
    // Changes whenever the image is made again.
    std::uint64_t generation = 0;

    bool operator==(const PlateBackdrop&) const = default;
};

// A plate's middle, one line of its face repeated, laid over its backdrop from one end of the
// backdrop to the other: away from its ends a plate shows the same pixel at a place on screen
// whatever its length and wherever it starts, so the middle of every frame is copied from here
// instead of composed again. Made again when the backdrop, the plate's place or thickness across
// it, or the face's middle line changes.
class PlateMiddle {
public:
    // How often it was made.
    std::uint64_t renderCount() const { return renders_; }
    const QImage& pixels() const { return pixels_; }
    // Lets the pixels go; the next plate that takes its middle from here makes it again.
    void release() {
        pixels_ = QImage();
        backdrop_ = {};
        across_ = 0;
        line_ = {};
    }

private:
    friend class PlateFace;

    // Along the backdrop's whole length, the plate's pixels across.
    QImage pixels_;
    PlateBackdrop backdrop_;
    int across_ = 0;
    // The face's middle line it was made from: its pixels, then what shows through each.
    std::vector<std::uint32_t> line_;
    std::uint64_t renders_ = 0;
};

// The face of a plate at one length, and its composition with a backdrop.
class PlateFace {
public:
    // The length a face is drawn at, in device pixels, for ends of `endPixels`.
    static int baseLength(int endPixels) { return 2 * endPixels + kMiddle; }
    // The stand-in that adds half of `show`.
    static QColor halfWhite() { return {255, 255, 255, kHalf}; }
    // The plate drawn over the two stand-ins, with its gradients along the length at their start
    // and at their end.
    struct Drawings {
        QImage clearAtStart;
        QImage halfAtStart;
        QImage clearAtEnd;
        QImage halfAtEnd;
        // Over an opaque stand-in: how much of each pixel the plate covers.
        QImage opaque;
    };
    // `length`: the face's length in device pixels.
    PlateFace(const Drawings& drawings, PlateAxis axis, int endPixels, double length);

    // `out`: the plate's wanted pixels, for a plate of `length` device pixels, `backdrop` behind it;
    // its middle taken from `kept`, made again first where it no longer fits.
    void compose(PlateRows& out, const PlateBackdrop& backdrop, double length, PlateMiddle& kept) const;
    // The lines along a plate of `pixels` that `compose` copies from `kept`, made again first
    // where it no longer fits; none when it composes them all.
    struct KeptLines {
        int from = 0;
        int beyond = 0;
        // Where in the kept middle's pixels the plate's first pixel lies.
        QPoint at;
    };
    std::optional<KeptLines> keptMiddle(PlateMiddle& kept, const PlateBackdrop& backdrop, QSize pixels) const;
    // The bytes of what it holds.
    qsizetype bytes() const;

private:
    static constexpr int kMiddle = 8;
    static constexpr int kHalf = 128;

    struct Layer {
        QImage face;
        // What shows of the backdrop, and the plate's cover in the next byte.
        std::vector<std::uint32_t> mix;

        Layer(const QImage& clear, const QImage& half, const QImage& opaque);
        bool operator==(const Layer&) const = default;
    };
    // Where a line of the plate is taken from in the face: a line, or `shift` (of 255) of the way
    // to the next one; and how far along the plate it lies (of 255).
    struct Source {
        int line = 0;
        int next = 0;
        std::uint32_t shift = 0;
        std::uint32_t along = 0;
    };
    // The lines from `from` on of a plate `pixels` long; `withAlong`: with how far along the plate
    // each lies.
    std::vector<Source> sources(int from, int pixels, double length, bool withAlong) const;
    // The first line of a plate's far end, for a plate `pixels` long.
    int tailStart(int pixels) const;
    // `middle` made for this face's middle line over `backdrop`, when a plate of `pixels` there
    // can take its middle from it.
    bool prepareMiddle(PlateMiddle& middle, const PlateBackdrop& backdrop, QSize pixels) const;

    std::vector<Layer> layers_;
    PlateAxis axis_;
    int head_ = 0;
    double length_ = 0;
};

template <typename Key> class ComposedPlate {
public:
    // `render(painter, bounds, standIn, along)` draws the plate at `bounds`.
    template <typename Render>
    void draw(QPainter& painter, const QRectF& target, PlateAxis axis, double endLength, const Key& key,
              const PlateBackdrop& backdrop, Render&& render) {
        if (target.isEmpty() || !backdrop.image || backdrop.image->isNull()) {
            // Nothing drawn: what the frame left uncleared is cleared.
            settleUncleared(painter, nullptr);
            return;
        }
        const QPaintDevice* device = painter.device();
        const double density = device ? device->devicePixelRatioF() : 1.0;
        const bool horizontal = axis == PlateAxis::horizontal;
        const double thickness = horizontal ? target.height() : target.width();
        const double lengthPixels = (horizontal ? target.width() : target.height()) * density;
        const int endPixels = static_cast<int>(std::ceil(endLength * density)) + 2;
        const int base = PlateFace::baseLength(endPixels);
        // A short plate is drawn at its length, the others at the base length with the same
        // fraction of a pixel; both in eighths of a pixel.
        const bool isShort = lengthPixels < base + 1;
        const double eighths = std::round(lengthPixels * 8);
        const double length = isShort ? eighths / 8 : lengthPixels;
        const Look look{key, axis, thickness, density, endPixels};
        if (!look_ || !(*look_ == look)) {
            look_ = look;
            faces_.clear();
        }
        const int fraction = static_cast<int>(std::lround((lengthPixels - std::floor(lengthPixels)) * 8)) % 8;
        const int variant = isShort ? static_cast<int>(eighths) : -1 - fraction;
        auto found =
            std::find_if(faces_.begin(), faces_.end(), [&](const auto& face) { return face.first == variant; });
        if (found == faces_.end()) {
            const double faceLength = isShort ? length : base + fraction / 8.0;
            const double points = faceLength / density;
            const QSizeF size = horizontal ? QSizeF(points, thickness) : QSizeF(thickness, points);
            const PlateFace::Drawings drawings{drawn(size, density, Qt::transparent, 0, render),
                                               drawn(size, density, PlateFace::halfWhite(), 0, render),
                                               drawn(size, density, Qt::transparent, 1, render),
                                               drawn(size, density, PlateFace::halfWhite(), 1, render),
                                               drawn(size, density, Qt::white, 0, render)};
            faces_.emplace(
                faces_.begin(), variant,
                PlateFace(drawings, axis, isShort ? static_cast<int>(std::ceil(length)) : endPixels, faceLength));
            if (faces_.size() > kKeptFaces) {
                faces_.pop_back();
            }
            found = faces_.begin();
            ++renders_;
        }
        const auto pixelLength = static_cast<int>(std::ceil(length - 1e-9));
        const int across = static_cast<int>(std::ceil(thickness * density));
        const QSize pixels = horizontal ? QSize(pixelLength, across) : QSize(across, pixelLength);
        const PlateFace& face = found->second;
        const Composition composition{backdrop, length, variant, renders_};
        const bool changed = !(last_ == composition);
        const bool changing = changed && changedBefore_;
        changedBefore_ = changed;
        last_ = composition;
        std::optional<PlateDevice> onDevice = plateDevice(painter, target.topLeft(), pixels, density);
        settleUncleared(painter, onDevice ? &*onDevice : nullptr);
        if (!onDevice || (!onDevice->overwrites && !startsClear(*onDevice))) {
            keep(face, composition, pixels, density, horizontal, {QRect(QPoint(0, 0), pixels)});
            painter.drawImage(target.topLeft(), scratch_);
            return;
        }
        // A plate that did not change since the last frame (items magnify above a still plate)
        // is drawn from a kept composition. One that keeps changing from frame to frame is
        // composed straight where it shows: the first change is kept, since a plate that changed
        // once mostly stays so for some frames, which then draw what was kept. Where the middle
        // is copied from the kept middle, only the ends are kept: the middle is copied from there
        // straight into the device whatever the plate's length.
        const QRect whole(QPoint(0, 0), pixels);
        const std::optional<PlateFace::KeptLines> middle = face.keptMiddle(middle_, backdrop, pixels);
        const auto band = [&](int from, int to) {
            return horizontal ? QRect(from, 0, to - from, pixels.height()) : QRect(0, from, pixels.width(), to - from);
        };
        const int along = horizontal ? pixels.width() : pixels.height();
        const Bands kept = middle ? Bands{band(0, middle->from), band(middle->beyond, along)} : Bands{whole};
        if (changing && !holds(composition, pixels, density, kept)) {
            DeviceRows rows(*onDevice, pixels, whole, line_);
            face.compose(rows, backdrop, length, middle_);
            return;
        }
        keep(face, composition, pixels, density, horizontal, kept);
        for (const QRect& part : kept) {
            DeviceRows(*onDevice, pixels, part, line_).copy(scratch_);
        }
        if (middle) {
            DeviceRows(*onDevice, pixels, band(middle->from, middle->beyond), line_).copy(middle_.pixels(), middle->at);
        }
    }

    // How often a face was drawn.
    std::uint64_t renderCount() const { return renders_; }
    // How often the middle was laid over a backdrop.
    std::uint64_t middleRenderCount() const { return middle_.renderCount(); }
    // Lets go of the kept composition and middle, images of the length and backdrop a plate had
    // while it changed (a magnified palette's): a plate at rest seldom draws again, and the next
    // drawing composes what it needs. Of the faces, drawn at a short length, only the one the last
    // drawing took is kept: the others serve the fractions of a pixel a growing plate passes
    // through, and the next one that grows draws them again, one a frame.
    void releaseKept() {
        kept_.reset();
        scratch_ = QImage();
        store_ = QImage();
        line_ = {};
        middle_.release();
        if (last_) {
            std::erase_if(faces_, [&](const auto& face) { return face.first != last_->variant; });
        }
    }
    // The bytes of the kept composition and middle.
    qsizetype keptBytes() const { return store_.sizeInBytes() + middle_.pixels().sizeInBytes(); }
    // The bytes of the kept faces.
    qsizetype faceBytes() const {
        qsizetype bytes = 0;
        for (const auto& face : faces_) {
            bytes += face.second.bytes();
        }
        return bytes;
    }

private:
    static constexpr std::size_t kKeptFaces = 8;

    struct Look {
        Key key;
        PlateAxis axis = PlateAxis::horizontal;
        double thickness = 0;
        double density = 0;
        int endPixels = 0;

        bool operator==(const Look&) const = default;
    };

    template <typename Render>
    static QImage drawn(QSizeF size, double density, const QColor& standIn, double along, Render& render) {
        return drawnImage(size, density,
                          [&](QPainter& drawing, const QRectF& bounds) { render(drawing, bounds, standIn, along); });
    }

    struct Composition {
        PlateBackdrop backdrop;
        double length = 0;
        int variant = 0;
        std::uint64_t faces = 0;

        bool operator==(const Composition&) const = default;
    };
    // Bands of the plate: its whole, or its two ends. Held in place, as they are on every frame.
    using Bands = QVarLengthArray<QRect, 2>;
    // What the kept image holds: a composition, within some bands of the plate.
    struct Kept {
        Composition composition;
        Bands bands;
    };

    // Whether `scratch_` holds `composition` within `bands`.
    bool holds(const Composition& composition, QSize pixels, double density, const Bands& bands) const {
        return kept_ && kept_->composition == composition && scratch_.size() == pixels &&
               scratch_.devicePixelRatio() == density &&
               std::all_of(bands.begin(), bands.end(), [&](const QRect& band) {
                   return band.isEmpty() || std::any_of(kept_->bands.begin(), kept_->bands.end(),
                                                        [&](const QRect& held) { return held.contains(band); });
               });
    }

    // `scratch_` holding `composition` within `bands`, composed there unless it holds them.
    void keep(const PlateFace& face, const Composition& composition, QSize pixels, double density, bool horizontal,
              const Bands& bands) {
        if (holds(composition, pixels, density, bands)) {
            return;
        }
        fitScratch(pixels, density, horizontal);
        for (const QRect& band : bands) {
            ImageRows image(scratch_, band);
            face.compose(image, composition.backdrop, composition.length, middle_);
        }
        kept_ = Kept{composition, bands};
    }

    // `scratch_` at `pixels`, over the kept `store_`: a plate that changes length on every frame
    // reuses one buffer instead of making and freeing one per frame. The store grows with room to
    // spare along the plate.
    void fitScratch(QSize pixels, double density, bool horizontal) {
        if (pixels.width() > store_.width() || pixels.height() > store_.height()) {
            const int spare = (horizontal ? pixels.width() : pixels.height()) / 8;
            scratch_ = QImage();
            store_ = QImage(std::max(pixels.width() + (horizontal ? spare : 0), store_.width()),
                            std::max(pixels.height() + (horizontal ? 0 : spare), store_.height()),
                            QImage::Format_ARGB32_Premultiplied);
        }
        if (scratch_.size() != pixels || scratch_.devicePixelRatio() != density) {
            scratch_ = QImage(store_.bits(), pixels.width(), pixels.height(), store_.bytesPerLine(),
                              QImage::Format_ARGB32_Premultiplied);
            scratch_.setDevicePixelRatio(density);
        }
    }

    std::optional<Look> look_;
    // What the kept image holds, and what the last frame showed.
    std::optional<Kept> kept_;
    std::optional<Composition> last_;
    bool changedBefore_ = false;
    // Most recently made first.
    std::vector<std::pair<int, PlateFace>> faces_;
    PlateMiddle middle_;
    QImage store_;
    // The last composition, a view into `store_`.
    QImage scratch_;
    // One row of a composition laid straight onto the painter's device.
    std::vector<std::uint32_t> line_;
    std::uint64_t renders_ = 0;
};

} // namespace zelmar::ui
