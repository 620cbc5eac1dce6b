#pragma once

// Animation: how an animated change moves from the old value to the new one. Either a timing
// curve over a duration (linear, ease-in, ease-out, ease-in-out or any cubic Bézier) or a spring.
// A plain value; equal animations compare equal.
//
//     withAnimation(Animation::easeInOut(0.35), [&] { model.setScale(1); });
//     withAnimation(Animation::spring(0.25, 0.85), [&] { dropState.setGap(gap); });
//
// `sample` says where an animation is after `elapsed` seconds as the two factors of
//     value = to + (from − to) · displacement + v0 · velocity
// (a timing curve has no velocity term: displacement is 1 − curve(progress)), with the same two
// factors for the rate of change, so vector values of any type are animated the same way
// (AnimatedValue). A timing curve has finished at its duration; a spring once its remaining
// motion is below the settling thresholds, which AnimatedValue measures on the value itself.

#include "ui/animation/spring.h"
#include "ui/animation/timing_curve.h"

#include <variant>

namespace zelmar::ui {

struct CurveAnimation {
    TimingCurve curve;
    double duration = 0;

    bool operator==(const CurveAnimation&) const = default;
};

struct AnimationSample {
    // Factors of the value (see above).
    SpringFactors position;
    // Factors of its rate of change per second.
    SpringFactors rate;
    // A timing curve at or past its duration. Springs answer false and settle by value.
    bool finished = false;
};

class Animation {
public:
    static Animation linear(double duration) { return curve(TimingCurve::linear(), duration); }
    static Animation easeIn(double duration) { return curve(TimingCurve::easeIn(), duration); }
    static Animation easeOut(double duration) { return curve(TimingCurve::easeOut(), duration); }
    static Animation easeInOut(double duration) { return curve(TimingCurve::easeInOut(), duration); }
    static Animation timingCurve(double c1x, double c1y, double c2x, double c2y, double duration) {
        return curve(TimingCurve(c1x, c1y, c2x, c2y), duration);
    }
    static Animation curve(TimingCurve curve, double duration);
    static Animation spring(double response, double dampingFraction, double blendDuration = 0) {
        return Animation(Spring(response, dampingFraction, blendDuration));
    }

    bool isSpring() const { return std::holds_alternative<Spring>(kind_); }
    const CurveAnimation* curveAnimation() const { return std::get_if<CurveAnimation>(&kind_); }
    const Spring* springAnimation() const { return std::get_if<Spring>(&kind_); }

    AnimationSample sample(double elapsed) const;

    bool operator==(const Animation&) const = default;

private:
    explicit Animation(CurveAnimation curve) : kind_(curve) {}
    explicit Animation(Spring spring) : kind_(spring) {}

    std::variant<CurveAnimation, Spring> kind_;
};

} // namespace zelmar::ui
