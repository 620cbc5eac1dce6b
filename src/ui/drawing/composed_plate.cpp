/*
 * Turns drawings of a plate into a face and a mix value per pixel, then lays them over a backdrop
 * as face + show × backdrop. The PlateFace constructor builds one or two layers, sources maps
 * lines of the plate to lines of the face, prepareMiddle keeps the repeated middle laid over the
 * backdrop, and compose joins head, middle and tail row by row. The span helpers take four pixels
 * at a time and the rest singly. A flag in the mix chooses between a quick sum and one limited by
 * the cover, so it is worked out again after blending.
 */
#include "ui/drawing/composed_plate.h"

#include "ui/drawing/pixel_lanes.h"

#include <algorithm>
#include <cstring>

namespace zelmar::ui {
namespace {

using pixels::byteMultiply;
using pixels::FourPixels;
using pixels::FourPixelsWhole;
using pixels::FourPixelWords;
using pixels::load;
using pixels::loadWhole;
using pixels::spread;

// x × y / 255, rounded, for bytes.
std::uint32_t multiply(std::uint32_t x, std::uint32_t y) {
    // Two shifts replace the division by 255: 200 × 100 gives 20128, then (20128 + 78) >> 8 = 78,
    // and 20000 / 255 is 78.4.
    const std::uint32_t product = x * y + 128;
    return (product + (product >> 8)) >> 8;
}

std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xff;
}

// `from` towards `to` by `weight` of 255, for each byte.
std::uint32_t blend(std::uint32_t from, std::uint32_t to, std::uint32_t weight) {
    // Each product rounds, but a byte never passes the larger of its two ends: nothing carries.
    return byteMultiply(from, 255 - weight) + byteMultiply(to, weight);
}

// A mix byte that says the pixel may reach its cover: only such pixels need the careful sum.
constexpr std::uint32_t kReachesCover = 0xff0000;

// The face's pixel and what shows of the backdrop through it (`mix`: show, the plate's cover in
// the next byte, then kReachesCover), laid over the backdrop's pixel. Nothing exceeds the cover:
// layers added onto the backdrop saturate before the plate's shape cuts them.
std::uint32_t composedCarefully(std::uint32_t face, std::uint32_t mix, std::uint32_t behind) {
    const std::uint32_t show = channel(mix, 0);
    const std::uint32_t cover = channel(mix, 8);
    std::uint32_t pixel = 0;
    for (const int shift : {0, 8, 16, 24}) {
        // With a face byte of 100, a backdrop byte of 200 and a show of 128 the sum is 100 + 100 =
        // 200; a cover of 180 cuts it to 180. The cover is itself a byte, so the shifted result
        // cannot spill into the next channel.
        pixel |= std::min(channel(face, shift) + multiply(channel(behind, shift), show), cover) << shift;
    }
    return pixel;
}

// Every byte of `x` times `a` / 255, rounded as `multiply` (and `composeFour`), two bytes to a
// multiplication: a pixel composes alike wherever it falls in a span.
std::uint32_t roundedMultiply(std::uint32_t x, std::uint32_t a) {
    const auto half = [a](std::uint32_t bytes) {
        // The mask leaves eight empty bits above each of the two bytes. The largest product, 255 ×
        // 255 + 128 = 65153, still fits in sixteen bits, so the lower byte never disturbs the
        // upper one.
        const std::uint32_t product = bytes * a + 0x800080;
        return ((product + ((product >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
    };
    return half(x & 0xff00ff) | half((x >> 8) & 0xff00ff) << 8;
}

// A pixel below its cover: no byte of the sum can carry into the next.
std::uint32_t composed(std::uint32_t face, std::uint32_t mix, std::uint32_t behind) {
    if ((mix & kReachesCover) != 0) {
        return composedCarefully(face, mix, behind);
    }
    // Only the show byte may go into the multiplication; the cover and the flag share the same
    // word and would spoil it.
    return face + roundedMultiply(behind, mix & 0xff);
}

// `mix` said again for `face` after both were blended from others: each blend rounds, so a pixel
// of two below their cover may reach it, and one that reached it may no longer.
std::uint32_t reflagged(std::uint32_t face, std::uint32_t mix) {
    // The low two bytes are kept and the blended flag byte is dropped, since it may hold a value
    // between none and 0xff. Alpha is the largest byte of a premultiplied pixel, so testing it
    // answers for the colours too: a face alpha of 60 and a show of 130 pass a cover of 189 and
    // set the flag.
    return (mix & 0xffff) | (channel(face, 24) + channel(mix, 0) > channel(mix, 8) ? kReachesCover : 0);
}

// `face + behind × show / 255` for each byte of four pixels below their cover.
void composeFour(std::uint32_t* out, FourPixels face, FourPixelWords show, const std::uint32_t* behind) {
    // Bytes are widened to sixteen-bit words before multiplying, which is just enough for 255 ×
    // 255 + 128 = 65153.
    FourPixelWords product = __builtin_convertvector(load(behind), FourPixelWords) * show + 128;
    product = (product + (product >> 8)) >> 8;
    const FourPixels result = face + __builtin_convertvector(product, FourPixels);
    std::memcpy(out, &result, sizeof result);
}

// Lays a run of face pixels, each with its own mix, over the backdrop. The three inputs and the
// output are all indexed from the start of the run, so callers advance each pointer to the same
// column first.
void composeSpan(std::uint32_t* out, const std::uint32_t* face, const std::uint32_t* mix, const std::uint32_t* behind,
                 int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        // One flagged pixel sends its whole group through the careful sum, because the quick sum
        // adds bytes without any limit. An unflagged neighbour loses nothing by it: its sum stays
        // within its cover and rounds the same way.
        if (((mix[x] | mix[x + 1] | mix[x + 2] | mix[x + 3]) & kReachesCover) != 0) {
            for (int i = x; i < x + 4; ++i) {
                out[i] = composedCarefully(face[i], mix[i], behind[i]);
            }
            continue;
        }
        const auto s0 = static_cast<std::uint16_t>(mix[x] & 0xff);
        const auto s1 = static_cast<std::uint16_t>(mix[x + 1] & 0xff);
        const auto s2 = static_cast<std::uint16_t>(mix[x + 2] & 0xff);
        const auto s3 = static_cast<std::uint16_t>(mix[x + 3] & 0xff);
        // Each pixel's show is repeated four times, once for each of its bytes.
        const FourPixelWords show = {s0, s0, s0, s0, s1, s1, s1, s1, s2, s2, s2, s2, s3, s3, s3, s3};
        composeFour(out + x, load(face + x), show, behind + x);
    }
    for (; x < count; ++x) {
        out[x] = composed(face[x], mix[x], behind[x]);
    }
}

// `from` towards `to` by `weights` (of 255) for each pixel, four at a time, rounding as `blend`.
void blendSpan(std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to, const std::uint32_t* weights,
               int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        // Weights lie one to a word and must be from 0 to 255, or 255 minus the weight would wrap
        // around.
        const FourPixelsWhole toward = loadWhole(weights + x);
        const FourPixelsWhole result =
            byteMultiply(loadWhole(from + x), spread(255 - toward)) + byteMultiply(loadWhole(to + x), spread(toward));
        // A group is read completely before it is written, so out may be the same buffer as from;
        // Between::compose relies on this.
        std::memcpy(out + x, &result, sizeof result);
    }
    for (; x < count; ++x) {
        out[x] = blend(from[x], to[x], weights[x]);
    }
}

// Lays one face pixel with one mix over a run of backdrop pixels. The mix is the same throughout,
// so its flag is tested once for the run instead of once for each group.
void composeUniform(std::uint32_t* out, std::uint32_t face, std::uint32_t mix, const std::uint32_t* behind, int count) {
    if ((mix & kReachesCover) != 0) {
        for (int x = 0; x < count; ++x) {
            out[x] = composedCarefully(face, mix, behind[x]);
        }
        return;
    }
    const std::uint32_t faces[4] = {face, face, face, face};
    const FourPixels four = load(faces);
    FourPixelWords show = {};
    // Adding a single number to the zeroed vector puts the show into every lane.
    show += static_cast<std::uint16_t>(mix & 0xff);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        composeFour(out + x, four, show, behind + x);
    }
    for (; x < count; ++x) {
        out[x] = composed(face, mix, behind[x]);
    }
}

// `reflagged` for each of `count` pixels, four at a time.
void reflagSpan(std::uint32_t* mix, const std::uint32_t* face, int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const FourPixelsWhole mixes = loadWhole(mix + x);
        // A vector comparison yields all ones or all zeros in each lane, so masking the result
        // with kReachesCover gives exactly the flag or nothing.
        const auto reaches =
            reinterpret_cast<FourPixelsWhole>(((loadWhole(face + x) >> 24) + (mixes & 0xff)) > ((mixes >> 8) & 0xff));
        const FourPixelsWhole result = (mixes & 0xffff) | (reaches & kReachesCover);
        std::memcpy(mix + x, &result, sizeof result);
    }
    for (; x < count; ++x) {
        mix[x] = reflagged(face[x], mix[x]);
    }
}

// The lines of a plate's end, each taken between two lines of the face: their pixels and what
// shows through them, the next lines' and how far towards those (of 255).
struct Between {
    // One buffer for the five lines: a plate composed on every frame allocates once for them.
    explicit Between(std::size_t count)
        : lines(5 * count), face(lines.data()), mix(face + count), nextFace(mix + count), nextMix(nextFace + count),
          shift(nextMix + count) {}
    // The pointers lead into this object's own buffer; a copied object would still point into the
    // buffer of the first.
    Between(const Between&) = delete;
    Between& operator=(const Between&) = delete;

    // Composed over `behind` into `out`.
    void compose(std::uint32_t* out, const std::uint32_t* behind, int count) {
        // The face and mix are blended in place, and the flags need both results, so they come
        // after the two blends and before the composing that reads them. The call uses up the
        // lines: a caller fills all five again before the next row.
        blendSpan(face, face, nextFace, shift, count);
        blendSpan(mix, mix, nextMix, shift, count);
        reflagSpan(mix, face, count);
        composeSpan(out, face, mix, behind, count);
    }

    // Must stay declared ahead of the pointers: members are initialised in the order of
    // declaration, and the pointers are derived from this buffer.
    std::vector<std::uint32_t> lines;
    std::uint32_t* face;
    std::uint32_t* mix;
    std::uint32_t* nextFace;
    std::uint32_t* nextMix;
    std::uint32_t* shift;
};

// The pixels are read as 32-bit words, so the image must have a format of four bytes a pixel.
const std::uint32_t* row(const QImage& image, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}

} // namespace

// Gets show and cover from alpha alone: the gain in alpha from the clear to the half-white drawing
// gives show, and the alpha of the opaque drawing gives cover. The loops take their size from the
// clear drawing, so the other two must be at least as large.
PlateFace::Layer::Layer(const QImage& clear, const QImage& half, const QImage& opaque)
    : face(clear.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {
    face.setDevicePixelRatio(1);
    const QImage over = half.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage covered = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = face.width();
    mix.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(face.height()));
    for (int y = 0; y < face.height(); ++y) {
        const std::uint32_t* plain = row(face, y);
        const std::uint32_t* added = row(over, y);
        const std::uint32_t* whole = row(covered, y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = channel(plain[x], 24);
            const std::uint32_t b = channel(added[x], 24);
            // Alphas of 51 and 115 give (64 × 255 + 64) / 128 = 128. When the half-white drawing
            // adds nothing the show is 0, which also keeps the unsigned difference from wrapping;
            // rounding at the top end is held to 255.
            const std::uint32_t shown = std::min<std::uint32_t>(b > a ? ((b - a) * 255 + kHalf / 2) / kHalf : 0, 255);
            const std::uint32_t cover = channel(whole[x], 24);
            mix[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                shown | cover << 8 | (a + shown > cover ? kReachesCover : 0);
        }
    }
}

PlateFace::PlateFace(const Drawings& drawings, PlateAxis axis, int endPixels, double length)
    : axis_(axis), length_(length) {
    layers_.emplace_back(drawings.clearAtStart, drawings.halfAtStart, drawings.opaque);
    Layer atEnd(drawings.clearAtEnd, drawings.halfAtEnd, drawings.opaque);
    // A second layer marks gradients along the length: the other methods ask only for the number
    // of layers. With a single layer front and back are the same one.
    if (!(atEnd == layers_.front())) {
        layers_.push_back(std::move(atEnd));
    }
    const QImage& face = layers_.front().face;
    // A short plate passes its whole length as the end, so its head is the entire face and no line
    // is left for a middle or a tail.
    head_ = std::min(endPixels, axis == PlateAxis::horizontal ? face.width() : face.height());
}

qsizetype PlateFace::bytes() const {
    qsizetype bytes = 0;
    for (const Layer& layer : layers_) {
        bytes += layer.face.sizeInBytes() + static_cast<qsizetype>(layer.mix.size() * sizeof(std::uint32_t));
    }
    return bytes;
}

std::vector<PlateFace::Source> PlateFace::sources(int from, int pixels, double length, bool withAlong) const {
    const QImage& face = layers_.front().face;
    const int faceLength = axis_ == PlateAxis::horizontal ? face.width() : face.height();
    // A face of 29 lines with a head of 10 reaches the base length of 28, so it has 8 middle lines
    // and a tail of 11. A short plate's face is all head, stays below its base length and gets
    // neither.
    const int middle = faceLength >= baseLength(head_) ? kMiddle : 0;
    const int tail = faceLength - head_ - middle;
    std::vector<Source> sources(static_cast<std::size_t>(std::max(pixels - from, 0)));
    for (int at = from; at < pixels; ++at) {
        Source& source = sources[static_cast<std::size_t>(at - from)];
        if (withAlong) {
            source.along = static_cast<std::uint32_t>(std::lround(std::clamp((at + 0.5) / length, 0.0, 1.0) * 255));
        }
        if (at < head_) {
            source.line = source.next = at;
        } else if (at >= pixels - tail) {
            // The far end lies at a fraction of a pixel: between two lines of the face's end.
            const double line = at + length_ - length;
            const double whole = std::floor(line);
            source.line = std::clamp(static_cast<int>(whole), 0, faceLength - 1);
            // Not clamped, so it can be the line just past the face. Readers compare it with the
            // face's length and take nothing there in place of a pixel.
            source.next = static_cast<int>(whole) + 1;
            source.shift = static_cast<std::uint32_t>(std::lround((line - whole) * 255));
        } else {
            // The first line after the head serves for the whole middle, whatever the plate's
            // length.
            source.line = source.next = head_;
        }
    }
    return sources;
}

bool PlateFace::prepareMiddle(PlateMiddle& middle, const PlateBackdrop& backdrop, QSize pixels) const {
    const Layer& layer = layers_.front();
    const bool horizontal = axis_ == PlateAxis::horizontal;
    const int faceLength = horizontal ? layer.face.width() : layer.face.height();
    const int faceAcross = horizontal ? layer.face.height() : layer.face.width();
    const QImage& behind = *backdrop.image;
    const int across = horizontal ? pixels.height() : pixels.width();
    const int acrossOffset = horizontal ? backdrop.offset.y() : backdrop.offset.x();
    // Gradients along the whole length change the middle with the length; a short plate has none.
    if (layers_.size() > 1 || head_ >= faceLength || across > faceAcross ||
        (!horizontal && (acrossOffset < 0 || acrossOffset + across > behind.width()))) {
        // Also refused are a plate thicker than its face, which has no pixels for the excess, and
        // a vertical plate reaching past the backdrop's sides, since its rows are read below
        // without clamping columns.
        return false;
    }
    const auto* facePixels = reinterpret_cast<const std::uint32_t*>(layer.face.constBits());
    const auto faceWidth = static_cast<std::size_t>(layer.face.width());
    const auto count = static_cast<std::size_t>(across);
    const auto head = static_cast<std::size_t>(head_);
    // The middle line is column head_ of a horizontal face and row head_ of a vertical one, so the
    // step from pixel to pixel is a row's width or one. This counts on rows without padding.
    const auto indexAt = [&](std::size_t i) { return horizontal ? i * faceWidth + head : head * faceWidth + i; };
    // Looked at in place: a plate drawn on every frame finds its middle as it was.
    const auto sameLine = [&] {
        if (middle.line_.size() != 2 * count) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t index = indexAt(i);
            if (middle.line_[i] != facePixels[index] || middle.line_[count + i] != layer.mix[index]) {
                return false;
            }
        }
        return true;
    };
    // The backdrop's pixels are not compared: an image painted anew at the same address is noticed
    // only through its generation.
    if (middle.backdrop_.image == backdrop.image && middle.backdrop_.generation == backdrop.generation &&
        middle.across_ == acrossOffset && sameLine()) {
        return true;
    }
    // The first half holds the face's pixels and the second half their mix values, the same layout
    // that sameLine checks.
    std::vector<std::uint32_t> line(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t index = indexAt(i);
        line[i] = facePixels[index];
        line[count + i] = layer.mix[index];
    }
    const int alongLength = horizontal ? behind.width() : behind.height();
    const QSize size = horizontal ? QSize(alongLength, across) : QSize(across, alongLength);
    if (middle.pixels_.size() != size) {
        middle.pixels_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* target = reinterpret_cast<std::uint32_t*>(middle.pixels_.scanLine(y));
        if (horizontal) {
            // Rows of the plate above or below the backdrop repeat the backdrop's nearest row.
            const std::uint32_t* behindRow = row(behind, std::clamp(y + acrossOffset, 0, behind.height() - 1));
            const auto at = static_cast<std::size_t>(y);
            composeUniform(target, line[at], line[count + at], behindRow, alongLength);
        } else {
            // A vertical plate has the same face line on each row; only the backdrop beneath it
            // changes.
            composeSpan(target, line.data(), line.data() + count, row(behind, y) + acrossOffset, across);
        }
    }
    // The offset is left out on purpose, with only its part across the plate kept in across_. A
    // plate that slides along its axis therefore finds this middle still valid.
    middle.backdrop_ = {backdrop.image, {}, backdrop.generation};
    middle.across_ = acrossOffset;
    middle.line_ = std::move(line);
    ++middle.renders_;
    return true;
}

// Has to split the face just as sources does, or the copied middle and the tail would overlap or
// leave a gap. For a face of 29, a head of 10 and a plate of 101 pixels the tail starts at 101 -
// 11 = 90.
int PlateFace::tailStart(int pixels) const {
    const int faceLength =
        axis_ == PlateAxis::horizontal ? layers_.front().face.width() : layers_.front().face.height();
    const int middle = faceLength >= baseLength(head_) ? kMiddle : 0;
    return std::max(head_, pixels - (faceLength - head_ - middle));
}

std::optional<PlateFace::KeptLines> PlateFace::keptMiddle(PlateMiddle& kept, const PlateBackdrop& backdrop,
                                                          QSize pixels) const {
    if (!prepareMiddle(kept, backdrop, pixels)) {
        return std::nullopt;
    }
    const bool horizontal = axis_ == PlateAxis::horizontal;
    const int along = horizontal ? pixels.width() : pixels.height();
    KeptLines lines{std::min(head_, along), tailStart(along), {}};
    if (horizontal) {
        // Over a part beyond the backdrop the middle is composed from the backdrop's edge.
        const int behindX = backdrop.offset.x();
        if (behindX < 0 || behindX + pixels.width() > backdrop.image->width()) {
            return std::nullopt;
        }
        lines.at = {behindX, 0};
    } else {
        lines.from = std::max(lines.from, -backdrop.offset.y());
        lines.beyond = std::min(lines.beyond, backdrop.image->height() - backdrop.offset.y());
        lines.at = {0, backdrop.offset.y()};
    }
    if (lines.from >= lines.beyond) {
        return std::nullopt;
    }
    return lines;
}

// Sets up everything that holds for the whole plate once, then goes through the wanted parts row
// by row. A row takes one of three ways: horizontal without gradients, vertical without gradients,
// or pixel by pixel where gradients blend.
void PlateFace::compose(PlateRows& out, const PlateBackdrop& backdrop, double length, PlateMiddle& kept) const {
    const QSize size = out.size();
    const QRect plate(QPoint(0, 0), size);
    const QImage& behind = *backdrop.image;
    const int width = size.width();
    const int height = size.height();
    // Only the wanted columns of each part are composed, each part's row written from its first.
    int first = 0;
    // Both limits are set anew for each part by the loop at the end; the lambdas hold them by
    // reference and must not run before that.
    int beyond = 0;
    // Without overlap the first value is not below the second, which is why callers test from < to
    // before using the pair.
    const auto clipped = [&](int from, int to) { return std::pair(std::max(from, first), std::min(to, beyond)); };
    const bool horizontal = axis_ == PlateAxis::horizontal;
    const bool blends = layers_.size() > 1;
    // Only a horizontal plate's far end takes its lines one by one, but where its gradients blend.
    const int alongFrom = horizontal && !blends ? tailStart(width) : 0;
    const std::vector<Source> along = sources(alongFrom, horizontal ? width : height, length, blends);
    // The list begins at alongFrom, so a horizontal plate without gradients may ask only for lines
    // of its tail.
    const auto sourceAt = [&](int at) -> const Source& { return along[static_cast<std::size_t>(at - alongFrom)]; };
    const bool middleKept = prepareMiddle(kept, backdrop, size);
    const int faceLength = horizontal ? layers_.front().face.width() : layers_.front().face.height();
    const int behindX = backdrop.offset.x();
    const bool behindFits = behindX >= 0 && behindX + width <= behind.width();
    std::vector<std::uint32_t> behindLine(behindFits ? 0 : static_cast<std::size_t>(width));
    const Layer& start = layers_.front();
    const Layer& end = layers_.back();
    const auto faceWidth = static_cast<std::size_t>(start.face.width());
    const int tailFrom = tailStart(horizontal ? width : height);
    // A horizontal plate blends only the pixels of its tail, while a vertical one blends a full
    // row at a time.
    Between tail(static_cast<std::size_t>(horizontal ? std::max(width - tailFrom, 0) : width));
    // Lines taken pixel by pixel from the face: only where its gradients blend.
    const std::size_t lineLength = blends ? static_cast<std::size_t>(width) : 0;
    std::vector<std::uint32_t> faceLine(lineLength);
    std::vector<std::uint32_t> mixLine(lineLength);
    // A layer's face and mix at `index` of the face, `source`'s fraction of the way to `next`;
    // nothing beyond the face's end.
    const auto sample = [&](const Layer& layer, std::size_t index, std::size_t nextIndex, bool nextInside,
                            const Source& source, std::uint32_t& face, std::uint32_t& mix) {
        const auto* facePixels = reinterpret_cast<const std::uint32_t*>(layer.face.constBits());
        face = facePixels[index];
        mix = layer.mix[index];
        // A shift of zero leaves the next line unread. Past the face's end the blend goes towards
        // zero, so the edge fades by the uncovered fraction of a pixel.
        if (source.shift != 0) {
            face = blend(face, nextInside ? facePixels[nextIndex] : 0, source.shift);
            mix = blend(mix, nextInside ? layer.mix[nextIndex] : 0, source.shift);
        }
    };
    // The face at `source`'s line, `across` it: its end shifted by the fraction, its gradients blended.
    const auto faceAt = [&](const Source& source, int across, std::uint32_t& face, std::uint32_t& mix) {
        const std::size_t line = static_cast<std::size_t>(source.line);
        const std::size_t next = static_cast<std::size_t>(source.next);
        const auto place = static_cast<std::size_t>(across);
        const std::size_t index = horizontal ? place * faceWidth + line : line * faceWidth + place;
        const std::size_t nextIndex = horizontal ? place * faceWidth + next : next * faceWidth + place;
        const bool nextInside = source.next < faceLength;
        sample(start, index, nextIndex, nextInside, source, face, mix);
        if (blends) {
            std::uint32_t endFace = 0;
            std::uint32_t endMix = 0;
            sample(end, index, nextIndex, nextInside, source, endFace, endMix);
            // Each layer is first shifted to the right place, then the two are mixed by how far
            // along the plate the line lies.
            face = blend(face, endFace, source.along);
            mix = blend(mix, endMix, source.along);
        }
        if (blends || source.shift != 0) {
            mix = reflagged(face, mix);
        }
    };
    // The wanted columns of row `y`, into `written` (the pixel of column `first`).
    const auto composeRow = [&](int y, std::uint32_t* written) {
        const auto target = [&](int x) { return written + (x - first); };
        const std::uint32_t* behindRow = row(behind, std::clamp(y + backdrop.offset.y(), 0, behind.height() - 1));
        if (behindFits) {
            behindRow += behindX;
        } else {
            for (int x = first; x < beyond; ++x) {
                // Only the wanted columns are filled, with the backdrop's edge pixel repeated
                // outside it; the rest of the buffer must not be read.
                behindLine[static_cast<std::size_t>(x)] = behindRow[std::clamp(x + behindX, 0, behind.width() - 1)];
            }
            // From here on the backdrop row is indexed by the plate's own columns, whichever way
            // it was obtained.
            behindRow = behindLine.data();
        }
        if (horizontal && !blends) {
            // The head as drawn, the middle one pixel repeated, the tail between two of its lines.
            const std::uint32_t* faceRow = row(start.face, y);
            const std::uint32_t* mixRow = start.mix.data() + static_cast<std::size_t>(y) * faceWidth;
            const int head = std::min(head_, width);
            // A face that is all head has no middle line, so column 0 keeps the index inside the
            // row.
            const int repeated = head_ < faceLength ? head_ : 0;
            if (const auto [from, to] = clipped(0, head); from < to) {
                composeSpan(target(from), faceRow + from, mixRow + from, behindRow + from, to - from);
            }
            if (const auto [from, to] = clipped(head, tailFrom); from < to) {
                // The kept row runs from the backdrop's first column, so column x of the plate is
                // found at behindX + x. That place exists only when the plate lies within the
                // backdrop's width.
                if (middleKept && behindFits) {
                    const auto* keptRow = reinterpret_cast<const std::uint32_t*>(kept.pixels_.constScanLine(y));
                    std::memcpy(target(from), keptRow + behindX + from,
                                sizeof(std::uint32_t) * static_cast<std::size_t>(to - from));
                } else {
                    composeUniform(target(from), faceRow[repeated], mixRow[repeated], behindRow + from, to - from);
                }
            }
            const auto [from, to] = clipped(tailFrom, width);
            for (int x = from; x < to; ++x) {
                const Source& source = sourceAt(x);
                const bool inside = source.next < faceLength;
                const auto at = static_cast<std::size_t>(x - from);
                tail.face[at] = faceRow[source.line];
                tail.mix[at] = mixRow[source.line];
                tail.nextFace[at] = inside ? faceRow[source.next] : 0;
                tail.nextMix[at] = inside ? mixRow[source.next] : 0;
                tail.shift[at] = source.shift;
            }
            if (from < to) {
                tail.compose(target(from), behindRow + from, to - from);
            }
            return;
        }
        // A horizontal plate gets here only with gradients; its list then starts at 0, so the
        // entry exists, and the last loop looks up each column's own source instead.
        const Source& rowSource = sourceAt(horizontal ? 0 : y);
        const int keptRow = y + backdrop.offset.y();
        // Rows of the kept middle are counted from the top of the backdrop. A row outside it falls
        // through and is composed over the backdrop's nearest row.
        if (!horizontal && middleKept && y >= head_ && y < tailFrom && keptRow >= 0 && keptRow < behind.height()) {
            const auto* keptPixels = reinterpret_cast<const std::uint32_t*>(kept.pixels_.constScanLine(keptRow));
            std::memcpy(written, keptPixels + first, sizeof(std::uint32_t) * static_cast<std::size_t>(beyond - first));
            return;
        }
        if (!horizontal && !blends) {
            const auto line = static_cast<std::size_t>(rowSource.line);
            const std::uint32_t* faceRow = row(start.face, rowSource.line) + first;
            const std::uint32_t* mixRow = start.mix.data() + line * faceWidth + first;
            const int count = beyond - first;
            if (rowSource.shift == 0) {
                composeSpan(written, faceRow, mixRow, behindRow + first, count);
                return;
            }
            const bool inside = rowSource.next < faceLength;
            // Row 0 is named only to keep the read within the face when there is no next line;
            // zeros replace what was copied from it.
            const auto next = static_cast<std::size_t>(inside ? rowSource.next : 0);
            const std::uint32_t* nextFaceRow = row(start.face, static_cast<int>(next)) + first;
            const std::uint32_t* nextMixRow = start.mix.data() + next * faceWidth + first;
            // Copied because the blend works in place, and the face has to stay as drawn for later
            // rows and frames.
            std::copy(faceRow, faceRow + count, tail.face);
            std::copy(mixRow, mixRow + count, tail.mix);
            std::copy(nextFaceRow, nextFaceRow + count, tail.nextFace);
            std::copy(nextMixRow, nextMixRow + count, tail.nextMix);
            if (!inside) {
                std::fill(tail.nextFace, tail.nextFace + count, 0);
                std::fill(tail.nextMix, tail.nextMix + count, 0);
            }
            std::fill(tail.shift, tail.shift + count, rowSource.shift);
            tail.compose(written, behindRow + first, count);
            return;
        }
        for (int x = first; x < beyond; ++x) {
            const Source& source = horizontal ? sourceAt(x) : rowSource;
            faceAt(source, horizontal ? y : x, faceLine[static_cast<std::size_t>(x)],
                   mixLine[static_cast<std::size_t>(x)]);
        }
        composeSpan(written, faceLine.data() + first, mixLine.data() + first, behindRow + first, beyond - first);
    };
    const std::span<const QRect> parts = out.parts();
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const QRect wanted = parts[part] & plate;
        if (wanted.isEmpty()) {
            continue;
        }
        first = wanted.left();
        // QRect's right is the last column inside it, while beyond is one past that.
        beyond = wanted.right() + 1;
        for (int y = wanted.top(); y <= wanted.bottom(); ++y) {
            // The pointer handed over must address column first, where composeRow starts writing.
            // Each row is reported done only after all of its wanted columns are written.
            composeRow(y, out.row(part, y));
            out.done(part, y);
        }
    }
}

} // namespace zelmar::ui
