/*
 * Hashes tooltip contents and remembers their measured sizes, calling the supplied measure
 * function only when no stored size matches.
 */
#include "palette/window/tooltip/tooltip_measurement_cache.h"

#include "foundation/logging/loggers.h"

#include <cmath>

namespace zelmar {

namespace {

void combine(std::size_t& seed, std::size_t value) {
    // The result depends on the order of the calls, so equal values in different fields do not
    // cancel each other out.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

bool isUsableLength(double length) {
    return std::isfinite(length) && length > 0;
}

} // namespace

std::size_t TooltipMeasurementKey::hash() const {
    std::size_t seed = std::hash<std::string>{}(title);
    // A missing subtitle and an empty one are unequal keys, so presence is mixed in separately
    // from the text.
    combine(seed, subtitle.has_value());
    combine(seed, std::hash<std::string>{}(subtitle.value_or(std::string())));
    combine(seed, arrowEdge.has_value());
    combine(seed, arrowEdge ? static_cast<std::size_t>(*arrowEdge) : 0);
    combine(seed, static_cast<std::size_t>(appearanceName));
    // Minus zero equals zero, so it must hash alike.
    combine(seed, std::hash<double>{}(backingScaleFactor == 0 ? 0.0 : backingScaleFactor));
    return seed;
}

Size TooltipMeasurementCache::size(const TooltipMeasurementKey& key,
                                   const std::function<Size(const TooltipMeasurementKey&)>& measure) {
    if (const auto found = sizes.find(key); found != sizes.end()) {
        return found->second;
    }
    const Size measured = measure(key);
    if (isUsableLength(measured.width) && isUsableLength(measured.height)) {
        // The 129th distinct content empties the whole map and is then stored alone; no order of
        // use is tracked.
        if (sizes.size() >= kCapacity) {
            sizes.clear();
        }
        sizes[key] = measured;
        return measured;
    }
    // Nothing is stored here, so the same content is measured and logged again on its next
    // request.
    Loggers::windows.error("Invalid tooltip measurement width=%{public}f height=%{public}f", measured.width,
                           measured.height);
    return measured;
}

} // namespace zelmar
