/*
 * Builds immutable bitmaps and drawings, and turns an image into a bitmap of a requested pixel
 * size. Images and representations hold their state behind shared const storage, so a changed
 * point size means new storage around the same pixel buffer. Rasterizing prefers a bitmap, which
 * goes to the box filter; without one it lays out a drawing, rasterizes the drawing's source image
 * recursively and composites the result onto a transparent canvas. The filter works out its column
 * and row weights once, then makes one pass over the target pixels.
 */
#include "foundation/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zelmar {

namespace {

// The upper bound also protects the arithmetic below: 16384 × 16384 is 268435456 pixels, which
// still fits an int, and four bytes for each still fit a size_t.
bool isValidSide(int pixels) {
    return pixels >= 1 && pixels <= kMaxImagePixels;
}

// The part of source pixel `index` that the target interval [start, end) covers.
double coverage(int index, double start, double end) {
    // The overlap of [index, index + 1) with the interval, held at zero when they do not meet. For
    // index 1 and the interval [1.5, 3) it is min(3, 2) − max(1.5, 1) = 0.5.
    return std::max(0.0, std::min(end, index + 1.0) - std::max(start, static_cast<double>(index)));
}

} // namespace

std::optional<ImageRepresentation> ImageRepresentation::make(int pixelsWide, int pixelsHigh, Size size, Bytes pixels) {
    // The sides are tested first, so the byte count is only worked out from positive numbers; a
    // negative side would wrap when converted to size_t.
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh) ||
        pixels.size() != static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4) {
        return std::nullopt;
    }
    // The null last field is what marks the storage as a bitmap (`isBitmap`).
    return ImageRepresentation(std::make_shared<const Storage>(
        Storage{pixelsWide, pixelsHigh, size, std::make_shared<const Bytes>(std::move(pixels)), nullptr}));
}

std::optional<ImageRepresentation> ImageRepresentation::filled(int pixelsWide, int pixelsHigh,
                                                               PremultipliedPixel color) {
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh)) {
        return std::nullopt;
    }
    Bytes pixels;
    pixels.reserve(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4);
    // The int product cannot overflow once both sides have passed the check above.
    for (int index = 0; index < pixelsWide * pixelsHigh; ++index) {
        pixels.insert(pixels.end(), {color.red, color.green, color.blue, color.alpha});
    }
    return make(pixelsWide, pixelsHigh, Size{static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)},
                std::move(pixels));
}

ImageRepresentation ImageRepresentation::drawing(Size size, ScaledImageDrawing drawing) {
    // All drawings share one empty buffer, so `pixels()` can dereference its pointer without a
    // null test and `byteCount()` gives 0.
    static const std::shared_ptr<const Bytes> noPixels = std::make_shared<const Bytes>();
    return ImageRepresentation(std::make_shared<const Storage>(
        Storage{0, 0, size, noPixels, std::make_shared<const ScaledImageDrawing>(std::move(drawing))}));
}

// Does no range check: x must lie in 0…pixelsWide − 1 and y in 0…pixelsHigh − 1, so no position is
// valid for a drawing. In a bitmap 10 pixels wide, (3, 2) starts at byte (2 × 10 + 3) × 4 = 92.
PremultipliedPixel ImageRepresentation::pixel(int x, int y) const {
    const Bytes& bytes = pixels();
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelsWide()) + x) * 4;
    return {bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3]};
}

ImageRepresentation ImageRepresentation::withSize(Size size) const {
    // Copying the storage copies the pointers to the pixels and the drawing, not what they point
    // to. The result has a new `identity()` even when the size is unchanged.
    Storage copy = *storage_;
    copy.size = size;
    return ImageRepresentation(std::make_shared<const Storage>(std::move(copy)));
}

bool ImageRepresentation::operator==(const ImageRepresentation& other) const {
    if (storage_ == other.storage_) {
        return true;
    }
    const Storage& a = *storage_;
    const Storage& b = *other.storage_;
    // Drawings are compared by pointer, so two made separately differ even over the same source
    // and scale, while `withSize` copies keep the shared one. Pixel buffers are compared by
    // pointer first, which spares the byte comparison when they are shared.
    return a.pixelsWide == b.pixelsWide && a.pixelsHigh == b.pixelsHigh && a.size == b.size && a.drawing == b.drawing &&
           (a.pixels == b.pixels || *a.pixels == *b.pixels);
}

// Each construction allocates its own storage, so two images built from equal arguments are not
// the same image.
Image::Image(Size size, std::vector<ImageRepresentation> representations)
    : storage_(std::make_shared<const Storage>(Storage{size, std::move(representations)})) {}

Image Image::empty(Size size) {
    return Image(size, {});
}

Image Image::withSize(Size size) const {
    return Image(size, representations());
}

std::size_t Image::byteCost() const {
    std::size_t total = 0;
    // A drawing adds 0, and the pixels of its source image are not counted here. A representation
    // listed twice is counted twice.
    for (const ImageRepresentation& representation : representations()) {
        total += representation.byteCount();
    }
    return total;
}

namespace {

// Where each target column (or row) reads from: the source pixels it covers and the covered
// fraction of each, in source order. Worked out once per call, so the inner loops only multiply
// and add.
struct CoverageSpans {
    struct Span {
        int first = 0;
        int count = 0;
        // An offset into the shared weights list rather than a pointer, so it stays right if that
        // list reallocates while it grows.
        std::size_t weights = 0;
    };
    std::vector<Span> spans;
    std::vector<double> weights;
};

// Each target position covers `scale` source pixels. From 3 to 2 the scale is 1.5: target 0 covers
// [0, 1.5) with weights 1 and 0.5, target 1 covers [1.5, 3) with weights 0.5 and 1. From 2 to 4
// the scale is 0.5, and target 1 covers [0.5, 1), inside source pixel 0 alone.
CoverageSpans coverageSpans(int sourceLength, int targetLength) {
    const double scale = static_cast<double>(sourceLength) / targetLength;
    CoverageSpans result;
    result.spans.reserve(static_cast<std::size_t>(targetLength));
    // An interval of length `scale` touches at most its whole part plus two source pixels, one
    // partly covered at either end.
    result.weights.reserve(static_cast<std::size_t>(targetLength) * (static_cast<std::size_t>(scale) + 2));
    for (int target = 0; target < targetLength; ++target) {
        const double start = target * scale;
        const double end = start + scale;
        const int first = static_cast<int>(start);
        // Taking one off the ceiling leaves out a pixel that starts exactly at `end`. The minimum
        // keeps rounding in `end` from reaching past the last source pixel.
        const int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(end)) - 1);
        // A source length of 0 makes `last` −1, so the span is empty and the loop below adds no
        // weights.
        result.spans.push_back({first, std::max(0, last - first + 1), result.weights.size()});
        for (int index = first; index <= last; ++index) {
            result.weights.push_back(coverage(index, start, end));
        }
    }
    return result;
}

// The four channels of a pixel, or their sums, one per lane; lane by lane the same operations as
// four separate doubles, so the bytes do not depend on the vector width the machine has.
using ChannelLanes = double __attribute__((vector_size(32)));
using ChannelInts = std::int32_t __attribute__((vector_size(16)));
using ByteLanes = std::uint8_t __attribute__((vector_size(16)));

// Each target pixel sums its covered source pixels row by row in source order, each weighted by
// row coverage × column coverage, so its bytes are those of the plain per-pixel box filter.
__attribute__((target_clones("avx2", "default"))) void resampleRows(const std::uint8_t* source,
                                                                    std::size_t sourceRowBytes,
                                                                    const CoverageSpans& columns,
                                                                    const CoverageSpans& rows, std::uint8_t* target) {
    // `target` only moves forward, four bytes for each pixel across both loops, so the target rows
    // must follow each other without padding.
    for (const CoverageSpans::Span& rowSpan : rows.spans) {
        const double* const rowWeights = rows.weights.data() + rowSpan.weights;
        const std::uint8_t* const firstRow = source + static_cast<std::size_t>(rowSpan.first) * sourceRowBytes;
        for (const CoverageSpans::Span& columnSpan : columns.spans) {
            if (rowSpan.count == 1 && columnSpan.count == 1) {
                // Inside one source pixel (most of an enlargement): w × byte / w is within a few
                // ulps of the byte, so it rounds back to the byte itself.
                std::memcpy(target, firstRow + static_cast<std::size_t>(columnSpan.first) * 4, 4);
                target += 4;
                continue;
            }
            const double* const columnWeights = columns.weights.data() + columnSpan.weights;
            ChannelLanes sum{};
            double weight = 0;
            for (int row = 0; row < rowSpan.count; ++row) {
                const double rowWeight = rowWeights[row];
                const std::uint8_t* pixel = firstRow + static_cast<std::size_t>(row) * sourceRowBytes +
                                            static_cast<std::size_t>(columnSpan.first) * 4;
                for (int column = 0; column < columnSpan.count; ++column, pixel += 4) {
                    const double w = rowWeight * columnWeights[column];
                    // Loads just the pixel's four bytes, so the last pixel of the buffer is never
                    // read past; the other lanes stay zero.
                    ByteLanes bytes{};
                    std::memcpy(&bytes, pixel, 4);
                    // Spreads the bytes so that each is the low byte of its own 32-bit lane,
                    // followed by three zeros (index 16 picks from the zero vector). Reading the
                    // lanes as integers then relies on little-endian order.
                    const ByteLanes widened = __builtin_shufflevector(bytes, ByteLanes{}, 0, 16, 16, 16, 1, 16, 16, 16,
                                                                      2, 16, 16, 16, 3, 16, 16, 16);
                    sum += w * __builtin_convertvector(reinterpret_cast<ChannelInts>(widened), ChannelLanes);
                    // Dividing by the summed weights makes the result an average whatever the
                    // scale. A total of zero, from empty spans, gives a transparent pixel below
                    // instead of a division by zero.
                    weight += w;
                }
            }
            // Each average rounded as lround rounds it (halves away from zero) and clamped to a
            // byte. The averages are finite and not negative, and at their size the fraction left
            // after truncation is exact.
            const ChannelLanes average = weight > 0 ? sum / weight : ChannelLanes{};
            // The conversion drops the fraction, which is then compared with 0.5 lane by lane:
            // 127.5 gives 127 with 0.5 left over and becomes 128, while 127.4 stays 127.
            const ChannelInts whole = __builtin_convertvector(average, ChannelInts);
            const ChannelLanes truncated = __builtin_convertvector(whole, ChannelLanes);
            const ChannelLanes rounded = average - truncated >= 0.5 ? truncated + 1 : truncated;
            const ChannelLanes clamped = rounded > 255 ? ChannelLanes{} + 255 : rounded < 0 ? ChannelLanes{} : rounded;
            const auto lowBytes = reinterpret_cast<ByteLanes>(__builtin_convertvector(clamped, ChannelInts));
            // Gathers the low byte of each lane, the reverse of the widening above. The pattern
            // repeats only to fill sixteen lanes; the first four bytes are stored.
            const ByteLanes bytes =
                __builtin_shufflevector(lowBytes, lowBytes, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12);
            std::memcpy(target, &bytes, 4);
            target += 4;
        }
    }
}

} // namespace

std::optional<ImageRepresentation> resampled(const ImageRepresentation& source, int pixelsWide, int pixelsHigh) {
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh)) {
        return std::nullopt;
    }
    const Size size{static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)};
    if (pixelsWide == source.pixelsWide() && pixelsHigh == source.pixelsHigh()) {
        // Every weight is exactly 1 then, so the filter gives back the source's bytes.
        return ImageRepresentation::make(pixelsWide, pixelsHigh, size, source.pixels());
    }
    // A drawing passed as the source has 0 × 0 pixels, so its spans are all empty and the result
    // is fully transparent.
    Bytes pixels(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4);
    // The two span tables are temporaries that live until the call returns, which is as long as
    // the filter's references to them are used.
    resampleRows(source.pixels().data(), source.bytesPerRow(), coverageSpans(source.pixelsWide(), pixelsWide),
                 coverageSpans(source.pixelsHigh(), pixelsHigh), pixels.data());
    return ImageRepresentation::make(pixelsWide, pixelsHigh, size, std::move(pixels));
}

namespace {

std::int64_t pixelArea(const ImageRepresentation& representation) {
    return std::int64_t{representation.pixelsWide()} * representation.pixelsHigh();
}

// The bitmap an image is drawn from at a pixel size: the smallest at least that large, else the
// largest.
const ImageRepresentation* bitmapFor(const Image& image, int pixelsWide, int pixelsHigh) {
    // Points into the image's own list, so it is valid only while that image's storage lives.
    const ImageRepresentation* chosen = nullptr;
    bool chosenCovers = false;
    for (const ImageRepresentation& representation : image.representations()) {
        if (!representation.isBitmap()) {
            continue;
        }
        const bool covers = representation.pixelsWide() >= pixelsWide && representation.pixelsHigh() >= pixelsHigh;
        // A covering bitmap replaces any that does not cover, and never the reverse; on a tie the
        // earlier one stays. Asked for 32 × 32 among squares of 16, 64 and 128, it takes 16, moves
        // to 64, and keeps 64 because 128 is larger. Both sides must reach the request: 100 × 20
        // does not cover 32 × 32 despite its larger area.
        if (chosen == nullptr || (covers && (!chosenCovers || pixelArea(representation) < pixelArea(*chosen))) ||
            (!covers && !chosenCovers && pixelArea(representation) > pixelArea(*chosen))) {
            chosen = &representation;
            chosenCovers = covers;
        }
    }
    return chosen;
}

// `top` laid over `canvas` (both premultiplied) with its top left corner at (x, y).
void composite(Bytes& canvas, int canvasWide, int canvasHigh, const ImageRepresentation& top, int x, int y) {
    for (int row = 0; row < top.pixelsHigh(); ++row) {
        const int targetRow = y + row;
        // The corner may be negative or the top may reach beyond the canvas, as with a drawing
        // scale above 1, so whatever falls outside is skipped.
        if (targetRow < 0 || targetRow >= canvasHigh) {
            continue;
        }
        for (int column = 0; column < top.pixelsWide(); ++column) {
            const int targetColumn = x + column;
            if (targetColumn < 0 || targetColumn >= canvasWide) {
                continue;
            }
            const PremultipliedPixel source = top.pixel(column, row);
            const std::size_t offset =
                (static_cast<std::size_t>(targetRow) * static_cast<std::size_t>(canvasWide) + targetColumn) * 4;
            // The canvas keeps the share the top leaves uncovered, and adding 127 rounds the
            // division to the nearest value. Red 100 with alpha 128 over red 200 gives 100 + (200
            // × 127 + 127) / 255 = 200. Premultiplied channels do not exceed their alpha, which
            // keeps each sum within a byte.
            const int remaining = 255 - source.alpha;
            canvas[offset] = static_cast<std::uint8_t>(source.red + (canvas[offset] * remaining + 127) / 255);
            canvas[offset + 1] = static_cast<std::uint8_t>(source.green + (canvas[offset + 1] * remaining + 127) / 255);
            canvas[offset + 2] = static_cast<std::uint8_t>(source.blue + (canvas[offset + 2] * remaining + 127) / 255);
            canvas[offset + 3] = static_cast<std::uint8_t>(source.alpha + (canvas[offset + 3] * remaining + 127) / 255);
        }
    }
}

std::optional<ImageRepresentation> rasterizedDrawing(const ImageRepresentation& representation, Size pointSize,
                                                     int pixelsWide, int pixelsHigh) {
    // The representation must be a drawing, since the pointer is dereferenced unchecked.
    const ScaledImageDrawing& drawing = *representation.drawing();
    // A side without a positive point size counts one point for each pixel, which also keeps the
    // divisions by width and height below from dividing by zero.
    const double width = pointSize.width > 0 ? pointSize.width : pixelsWide;
    const double height = pointSize.height > 0 ? pointSize.height : pixelsHigh;
    // At 32 points and scale 0.8 the inset is round(3.2) = 3, leaving 26 points inside.
    const double insetX = std::round(width * (1 - drawing.scale) * 0.5);
    const double insetY = std::round(height * (1 - drawing.scale) * 0.5);
    Rect inner(insetX, insetY, width - 2 * insetX, height - 2 * insetY);
    const Size sourceSize = drawing.source.size();
    if (sourceSize.width > 0 && sourceSize.height > 0) {
        // The smaller ratio makes both sides fit: a 100 × 50 source in a 26 × 26 square gets
        // factor 0.26 and becomes 26 × 13, centred.
        const double factor = std::min(inner.width() / sourceSize.width, inner.height() / sourceSize.height);
        const double fittedWidth = sourceSize.width * factor;
        const double fittedHeight = sourceSize.height * factor;
        inner = Rect(inner.midX() - fittedWidth / 2, inner.midY() - fittedHeight / 2, fittedWidth, fittedHeight);
    }
    const double toPixelsX = pixelsWide / width;
    const double toPixelsY = pixelsHigh / height;
    // The edges are rounded, not the width and height, so the size in pixels follows from where
    // the edges land. Continuing the example on a 64 × 64 bitmap, the edges are 6, 19, 58 and 45,
    // so the source is drawn at 52 × 26.
    const long left = std::lround(inner.minX() * toPixelsX);
    const long top = std::lround(inner.minY() * toPixelsY);
    const long right = std::lround(inner.maxX() * toPixelsX);
    const long bottom = std::lround(inner.maxY() * toPixelsY);
    // Starts zero-filled, that is transparent, and stays so when the rectangle is empty or the
    // source yields nothing.
    Bytes pixels(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4);
    if (right > left && bottom > top) {
        // The source may itself hold a drawing. The recursion ends because images are immutable,
        // so a drawing can only refer to an image that existed before it.
        if (const std::optional<ImageRepresentation> source =
                rasterized(drawing.source, static_cast<int>(right - left), static_cast<int>(bottom - top))) {
            composite(pixels, pixelsWide, pixelsHigh, *source, static_cast<int>(left), static_cast<int>(top));
        }
    }
    return ImageRepresentation::make(pixelsWide, pixelsHigh,
                                     Size{static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)},
                                     std::move(pixels));
}

} // namespace

std::optional<ImageRepresentation> rasterized(const Image& image, int pixelsWide, int pixelsHigh) {
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh)) {
        return std::nullopt;
    }
    // Any bitmap wins over a drawing, even one smaller than the request that has to be enlarged.
    if (const ImageRepresentation* bitmap = bitmapFor(image, pixelsWide, pixelsHigh)) {
        return resampled(*bitmap, pixelsWide, pixelsHigh);
    }
    for (const ImageRepresentation& representation : image.representations()) {
        if (representation.drawing() != nullptr) {
            // The first drawing is laid out in the image's point size, not in the representation's
            // own.
            return rasterizedDrawing(representation, image.size(), pixelsWide, pixelsHigh);
        }
    }
    return std::nullopt;
}

} // namespace zelmar
