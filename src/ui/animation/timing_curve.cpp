#include "ui/animation/timing_curve.h"

#include <algorithm>
#include <cmath>

namespace zelmar::ui {
namespace {

// One coordinate of the cubic Bézier from 0 to 1 with control values p1 and p2, in the power form
// ((a·s + b)·s + c)·s.
struct Cubic {
    double a;
    double b;
    double c;

    Cubic(double p1, double p2) : a(1 + 3 * p1 - 3 * p2), b(3 * p2 - 6 * p1), c(3 * p1) {}
    double at(double s) const { return ((a * s + b) * s + c) * s; }
    double derivative(double s) const { return (3 * a * s + 2 * b) * s + c; }
};

constexpr double kTolerance = 1e-9;

double clampUnit(double value) {
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

TimingCurve::TimingCurve(double c1x, double c1y, double c2x, double c2y)
    : first_{clampUnit(c1x), c1y}, second_{clampUnit(c2x), c2y} {}

double TimingCurve::parameterFor(double x) const {
    const Cubic curve(first_.x, second_.x);
    // Newton's method converges in a few steps where the curve is not flat; bisection finishes the
    // rare cases where it does not (x(s) is monotonic because the control x values lie in 0…1).
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = curve.at(s) - x;
        if (std::abs(error) < kTolerance) {
            return s;
        }
        const double derivative = curve.derivative(s);
        if (std::abs(derivative) < 1e-7) {
            break;
        }
        s -= error / derivative;
    }
    double low = 0;
    double high = 1;
    s = x;
    for (int i = 0; i < 64 && high - low > kTolerance; ++i) {
        if (curve.at(s) < x) {
            low = s;
        } else {
            high = s;
        }
        s = (low + high) / 2;
    }
    return s;
}

double TimingCurve::value(double progress) const {
    if (!(progress > 0)) {
        return 0;
    }
    if (progress >= 1) {
        return 1;
    }
    if (first_ == Point{0, 0} && second_ == Point{1, 1}) {
        return progress;
    }
    return Cubic(first_.y, second_.y).at(parameterFor(progress));
}

double TimingCurve::slope(double progress) const {
    const double s = parameterFor(clampUnit(progress));
    const double dx = Cubic(first_.x, second_.x).derivative(s);
    const double dy = Cubic(first_.y, second_.y).derivative(s);
    if (std::abs(dx) < 1e-12) {
        return dy == 0 ? 0 : std::copysign(1e12, dy);
    }
    return dy / dx;
}

} // namespace zelmar::ui
