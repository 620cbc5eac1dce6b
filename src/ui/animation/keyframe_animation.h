#pragma once

// KeyframeAnimation: a keyframe animation of one scalar property of an AnimationLayer, as the
// platform's layer animations describe one: a key path, values, key times, timing functions per
// segment, a duration and a begin time on the media clock, and a delegate told when it stops.
//
// - Key times are fractions of the duration, one per value, rising from 0 to 1; when their count
//   differs from the values' the values are spaced evenly.
// - Segment i (from value i to value i + 1) is eased by timing function i; a segment without one is
//   linear.
// - A duration at or below 0 takes the platform's default of 0.25 s.
// - A begin time of 0 means "when added"; another is a media time (Animator::mediaTime), which may
//   lie in the future (the property shows its model value until then) or in the past.
// - Fill mode, repetition and removal are the platform's defaults: the animation is removed when it
//   ends, and the property returns to its model value.

#include "ui/animation/timing_curve.h"

#include <memory>
#include <string>
#include <vector>

namespace zelmar::ui {

// The property paths layer animations animate.
inline constexpr const char* kTranslationX = "transform.translation.x";
inline constexpr const char* kTranslationY = "transform.translation.y";
inline constexpr const char* kOpacity = "opacity";

class LayerAnimationDelegate {
public:
    virtual ~LayerAnimationDelegate() = default;
    // `finished` is true only when the animation ran to its end; false when it was replaced under
    // its key, removed, or its layer went away.
    virtual void animationDidStop(bool finished) = 0;
};

struct KeyframeAnimation {
    std::string keyPath;
    std::vector<double> values;
    std::vector<double> keyTimes;
    std::vector<TimingCurve> timingFunctions;
    double duration = 0;
    double beginTime = 0;
    std::shared_ptr<LayerAnimationDelegate> delegate;

    double effectiveDuration() const;
    // The animated value at `fraction` (0…1) of the duration; nothing without values.
    double valueAt(double fraction) const;
};

} // namespace zelmar::ui
