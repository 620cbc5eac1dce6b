#pragma once

// readHEIF: the primary image of HEIC/HEIF data (a desktop picture, an icon) through libheif, as
// premultiplied RGBA with its pixels as points, its orientation applied.
//
// - Input is bounded: more than kMaxHEIFBytes of data, or a primary image larger than
//   `largestSourceSide` (at most kMaxHEIFSourcePixels) on a side, is refused before any pixel is
//   decoded; libheif is told the same bound.
// - With `pixelDimension`, the image is reduced (box filter) so that its longer side is at most that.
// - Damaged, truncated or hostile data fails with the codec's corrupt-file error, never crashes.
// `heifDimensions` reads the primary image's size from the headers alone. Both are pure functions of
// the bytes and safe from any thread. libheif is loaded on the first call, not with the program;
// where it cannot be loaded every read fails with the corrupt-file error.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace zelmar::platform::linux_host {

inline constexpr std::size_t kMaxHEIFBytes = 64 * 1024 * 1024;
// A 6K desktop picture fits; a full decode at this bound holds 256 MiB.
inline constexpr int kMaxHEIFSourcePixels = 8192;

// The library loaded on the first read.
inline constexpr const char* kHEIFLibrary = "libheif.so.1";

struct HEIFReadOptions {
    std::optional<int> pixelDimension;
    int largestSourceSide = kMaxHEIFSourcePixels;
};

Expected<ImageRepresentation, Error> readHEIF(std::span<const std::uint8_t> data, const HEIFReadOptions& options);
std::optional<std::pair<int, int>> heifDimensions(std::span<const std::uint8_t> data);

} // namespace zelmar::platform::linux_host
