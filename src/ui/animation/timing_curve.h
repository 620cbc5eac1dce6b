#pragma once

// TimingCurve: a cubic Bézier timing function from (0, 0) to (1, 1) with two control points, as
// the platform's media timing functions and the declarative framework's curves define them. The
// named curves use the platform's control points: linear (0, 0, 1, 1), ease-in (0.42, 0, 1, 1),
// ease-out (0, 0, 0.58, 1) and ease-in-out (0.42, 0, 0.58, 1).
//
// `value(progress)` solves x(s) = progress for the curve parameter s and answers y(s); progress is
// clamped to 0…1, so the answer is 0 at or before the start and 1 at or after the end. The control
// points' x values are clamped to 0…1 (the curve must be a function of time); y values may leave
// 0…1 for curves that overshoot. Pure values, callable from any thread.

#include "foundation/geometry.h"

namespace zelmar::ui {

class TimingCurve {
public:
    constexpr TimingCurve() = default;
    TimingCurve(double c1x, double c1y, double c2x, double c2y);

    static TimingCurve linear() { return {}; }
    static TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }

    Point firstControlPoint() const { return first_; }
    Point secondControlPoint() const { return second_; }

    double value(double progress) const;
    // dy/dx at `progress`: the speed of the eased value relative to linear time.
    double slope(double progress) const;

    bool operator==(const TimingCurve&) const = default;

private:
    double parameterFor(double x) const;

    Point first_{0, 0};
    Point second_{1, 1};
};

} // namespace zelmar::ui
