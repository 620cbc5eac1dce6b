#pragma once

// The application position a dragged application takes where it is dropped, among the positions
// of a palette's applications: positive positions count from the start (1 is the first), negative
// ones from the end (−1 is the last), and every answer is limited to −1000000 … 1000000.
//
// - `applicationPositionForIndex`: the position of the 1-based place `index` among `count`
//   applications; from the end for places in the back half when the palette places from the end.
// - `applicationPositionForDropIndex`: the position for a drop after `before` positioned cells,
//   given their previewed positions: it keeps the side (start or end) the neighbours count from,
//   and an application from the back half that counts from the end, dropped into the front half,
//   starts counting from the start.
// Pure.

#include <cstdint>
#include <optional>
#include <span>

namespace zelmar {

inline constexpr std::int64_t kLargestApplicationPosition = 1'000'000;

std::int64_t limitedApplicationPosition(std::int64_t position);
std::int64_t applicationPositionForIndex(std::int64_t index, std::int64_t count, bool endRelative);
std::int64_t applicationPositionForDropIndex(std::int64_t before,
                                             std::span<const std::optional<std::int64_t>> positions,
                                             std::int64_t initialPosition, std::int64_t initialIndex);

} // namespace zelmar
