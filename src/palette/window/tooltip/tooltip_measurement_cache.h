#pragma once

// The measured sizes of tooltip bubbles, one per distinct content: measuring lays a whole bubble
// out, so a tooltip panel measures each content once for as long as it stays up.
//
// - `TooltipMeasurementKey` is what a size depends on: the texts, the arrow's edge, and the
//   appearance and backing scale of the palette window. Keys compare every field (doubles
//   exactly); the hash hashes minus zero as zero.
// - `TooltipMeasurementCache::size` answers a stored size, or measures: a size that is finite and
//   positive in both directions is stored (the cache is emptied first once it holds 128), any other
//   is logged on "windows" and returned without being stored.
// Pure value; main thread only because measuring is.

#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include "foundation/color/color.h"
#include "foundation/geometry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace zelmar {

struct TooltipMeasurementKey {
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<BubbleArrowEdge> arrowEdge;
    Appearance appearanceName = Appearance::aqua;
    double backingScaleFactor = 1;

    std::size_t hash() const;
    bool operator==(const TooltipMeasurementKey&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::TooltipMeasurementKey> {
    std::size_t operator()(const zelmar::TooltipMeasurementKey& key) const noexcept { return key.hash(); }
};

namespace zelmar {

struct TooltipMeasurementCache {
    // The cache is emptied before it would hold more than this.
    static constexpr std::size_t kCapacity = 128;

    std::unordered_map<TooltipMeasurementKey, Size> sizes;

    Size size(const TooltipMeasurementKey& key, const std::function<Size(const TooltipMeasurementKey&)>& measure);
};

} // namespace zelmar
