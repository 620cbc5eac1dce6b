/*
 * Builds timing curve animations and turns elapsed seconds into the factors by which a caller
 * scales its own starting offset and velocity.
 */
#include "ui/animation/animation.h"

#include <cmath>

namespace zelmar::ui {

Animation Animation::curve(TimingCurve curve, double duration) {
    return Animation(CurveAnimation{curve, std::isfinite(duration) ? std::max(duration, 0.0) : 0.0});
}

AnimationSample Animation::sample(double elapsed) const {
    const double t = std::isfinite(elapsed) ? std::max(elapsed, 0.0) : 0.0;
    if (const Spring* spring = springAnimation()) {
        return {spring->position(t), spring->velocity(t), false};
    }
    const CurveAnimation& animation = std::get<CurveAnimation>(kind_);
    // Testing the duration first keeps a zero one from reaching the divisions below.
    if (animation.duration <= 0 || t >= animation.duration) {
        return {{0, 0}, {0, 0}, true};
    }
    const double progress = t / animation.duration;
    // Displacement shrinks as progress grows, hence the minus; a linear curve over 0.5 s has a
    // rate of -2 per second.
    return {
        {1 - animation.curve.value(progress), 0}, {-animation.curve.slope(progress) / animation.duration, 0}, false};
}

} // namespace zelmar::ui
