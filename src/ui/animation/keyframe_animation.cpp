/*
 * Evaluates a keyframe animation at a fraction of its duration by finding the segment around it,
 * easing within that segment and interpolating between its two values.
 */
#include "ui/animation/keyframe_animation.h"

#include <algorithm>
#include <cmath>

namespace zelmar::ui {
namespace {

constexpr double kDefaultDuration = 0.25;

} // namespace

double KeyframeAnimation::effectiveDuration() const {
    return duration > 0 && std::isfinite(duration) ? duration : kDefaultDuration;
}

double KeyframeAnimation::valueAt(double fraction) const {
    if (values.empty()) {
        return 0;
    }
    if (values.size() == 1) {
        return values.front();
    }
    const double t = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    const std::size_t segments = values.size() - 1;
    const bool timed = keyTimes.size() == values.size();
    auto keyTime = [&](std::size_t i) { return timed ? keyTimes[i] : static_cast<double>(i) / segments; };
    std::size_t segment = 0;
    // Stopping at the last segment keeps a fraction of 1 in range; a fraction exactly on a key
    // time belongs to the later segment.
    while (segment + 1 < segments && t >= keyTime(segment + 1)) {
        ++segment;
    }
    const double start = keyTime(segment);
    const double length = keyTime(segment + 1) - start;
    // A segment of no length counts as complete, avoiding a division by zero.
    const double local = length > 0 ? (t - start) / length : 1;
    const double eased =
        segment < timingFunctions.size() ? timingFunctions[segment].value(local) : std::clamp(local, 0.0, 1.0);
    // Evenly spaced, linear values 0, 10, 0 at 0.75 give segment 1, local 0.5 and result 5.
    return values[segment] + (values[segment + 1] - values[segment]) * eased;
}

} // namespace zelmar::ui
