#pragma once

// readPNG: a PNG decoded row by row on libpng into premultiplied RGBA8, either at its own size or
// reduced so that its longer side is at most a given number of pixels. A reduced read never holds
// the source image: each row (each row of each pass, for interlaced images) is folded into the
// target's sums as it arrives, so memory is the target, one row and libpng's own state.
//
// - Every allocation of a read, libpng's and zlib's included, is charged to the read; a read whose
//   working memory would pass its limit fails cleanly. What a read held at most is reported to an
//   optional DecodeMemoryMeter.
// - Sources wider or higher than `largestSourceSide` are refused from their header alone.
// - Damaged or truncated data fails with fileReadCorruptFile, never a crash. Safe from any thread.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace zelmar::platform::linux_host {

// The largest source a reduced read averages exactly, a side. Larger ones (up to kMaxImagePixels)
// are averaged row by row in fixed point, each target value within one of the exact one.
inline constexpr int kLargestReducedPNGSide = 4096;

// The most memory any one decode held at once, over every decode that reported to it.
class DecodeMemoryMeter {
public:
    void record(std::size_t peakBytes);
    std::size_t largestPeakBytes() const { return largestPeak_.load(); }
    std::size_t decodeCount() const { return decodes_.load(); }

private:
    std::atomic<std::size_t> largestPeak_{0};
    std::atomic<std::size_t> decodes_{0};
};

struct PNGReadOptions {
    int largestSourceSide = kMaxImagePixels;
    // Reduce so that the longer side is at most this; a smaller image keeps its size.
    std::optional<int> pixelDimension;
    // The point size of the image at its own pixel size; its pixel size when absent. A reduced image
    // keeps the ratio of points to pixels.
    std::optional<Size> pointSize;
    std::size_t memoryLimit = std::numeric_limits<std::size_t>::max();
    DecodeMemoryMeter* meter = nullptr;
};

Expected<ImageRepresentation, Error> readPNG(std::span<const std::uint8_t> data, const PNGReadOptions& options);

// The width and height a PNG's header declares; nothing for data that is no PNG header.
std::optional<std::pair<int, int>> pngDimensions(std::span<const std::uint8_t> data);

Error corruptImageError(std::string_view reason);

} // namespace zelmar::platform::linux_host
