/*
 * Turns pointer positions into a yes or no with hysteresis: the previous answer, kept in isActive,
 * picks the limit for the next.
 */
#include "dragdrop/sources/remove_intent_tracker.h"

#include <algorithm>
#include <cmath>

namespace zelmar {
namespace {

constexpr double kRemovalStartDistance = 125;
constexpr double kRemovalEndDistance = 100;

} // namespace

bool RemoveIntentTracker::update(Point point, const Rect& paletteFrame) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return isActive;
    }
    if (!(paletteFrame.width() > 0 && paletteFrame.height() > 0)) {
        isActive = false;
        return isActive;
    }
    // Inside an axis' span both differences are negative or zero, so 0 wins. Offsets of 90 and 120
    // give a distance of 150, which starts removal; 110 only keeps it.
    const double dx = std::max({0.0, paletteFrame.minX() - point.x, point.x - paletteFrame.maxX()});
    const double dy = std::max({0.0, paletteFrame.minY() - point.y, point.y - paletteFrame.maxY()});
    const double distance = std::hypot(dx, dy);
    isActive = isActive ? distance > kRemovalEndDistance : distance > kRemovalStartDistance;
    return isActive;
}

} // namespace zelmar
