/*
 * Turns a place or a drop gap into a signed application position, first clamping the input to the
 * places there are and then limiting the answer.
 */
#include "layout/content/positions/application_drop_positions.h"

#include <algorithm>

namespace zelmar {

std::int64_t limitedApplicationPosition(std::int64_t position) {
    return std::clamp(position, -kLargestApplicationPosition, kLargestApplicationPosition);
}

std::int64_t applicationPositionForIndex(std::int64_t index, std::int64_t count, bool endRelative) {
    const std::int64_t d = std::max<std::int64_t>(count, 1);
    const std::int64_t e = std::clamp<std::int64_t>(index, 1, d);
    const std::int64_t half = (d + 1) / 2;
    // With 5 applications half is 3, so with endRelative place 3 stays 3, place 4 becomes -2 and
    // place 5 becomes -1.
    return limitedApplicationPosition(endRelative && e > half ? e - d - 1 : e);
}

std::int64_t applicationPositionForDropIndex(std::int64_t before,
                                             std::span<const std::optional<std::int64_t>> positions,
                                             std::int64_t initialPosition, std::int64_t initialIndex) {
    const auto n = static_cast<std::int64_t>(positions.size());
    const std::int64_t k = std::clamp<std::int64_t>(before, 0, n);
    const auto leading = positions.subspan(0, static_cast<std::size_t>(k));
    const auto trailing = positions.subspan(static_cast<std::size_t>(k));
    const bool startRelative =
        initialPosition >= 1 ? std::none_of(leading.begin(), leading.end(), [](const auto& p) { return p && *p < 0; })
                             : std::any_of(trailing.begin(), trailing.end(), [](const auto& p) { return p && *p > 0; });
    const std::int64_t h = (n + 2) / 2;
    const std::int64_t f = std::min(n + 1, k + 1);
    if (k < h && h < initialIndex && initialPosition < 0) {
        return limitedApplicationPosition(before <= 0 || n == 0 ? 1 : f);
    }
    // The drop adds one cell, so subtracting n + 2 turns a place into its count from the end: with
    // n = 4 and k = 3, f is 4 and the end-relative answer is -2.
    return limitedApplicationPosition(startRelative ? f : f - (n + 2));
}

} // namespace zelmar
