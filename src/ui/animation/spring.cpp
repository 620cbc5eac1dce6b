#include "ui/animation/spring.h"

#include <cmath>
#include <numbers>

namespace zelmar::ui {
namespace {

// A response at or below this is treated as this: the spring then settles within a frame.
constexpr double kShortestResponse = 1e-3;
// Damping fractions this close to 1 use the critically damped form, whose neighbours lose
// precision dividing by a vanishing frequency.
constexpr double kCriticalBand = 1e-6;

} // namespace

Spring::Spring(double response, double dampingFraction, double blendDuration)
    : response_(std::isfinite(response) ? std::max(response, kShortestResponse) : kShortestResponse),
      dampingFraction_(std::isfinite(dampingFraction) ? std::max(dampingFraction, 0.0) : 1.0),
      blendDuration_(std::isfinite(blendDuration) ? std::max(blendDuration, 0.0) : 0.0),
      omega_(2 * std::numbers::pi / response_) {}

SpringFactors Spring::position(double t) const {
    const double w = omega_;
    const double z = dampingFraction_;
    if (std::abs(z - 1) < kCriticalBand) {
        const double decay = std::exp(-w * t);
        return {decay * (1 + w * t), t * decay};
    }
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        const double decay = std::exp(-z * w * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        return {decay * (c + z * w / wd * s), decay * s / wd};
    }
    const double root = std::sqrt(z * z - 1);
    const double r1 = -w * (z - root);
    const double r2 = -w * (z + root);
    const double e1 = std::exp(r1 * t);
    const double e2 = std::exp(r2 * t);
    return {(r1 * e2 - r2 * e1) / (r1 - r2), (e1 - e2) / (r1 - r2)};
}

SpringFactors Spring::velocity(double t) const {
    const double w = omega_;
    const double z = dampingFraction_;
    if (std::abs(z - 1) < kCriticalBand) {
        const double decay = std::exp(-w * t);
        return {-w * w * t * decay, decay * (1 - w * t)};
    }
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        const double decay = std::exp(-z * w * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        // d/dt of the position factors; −w²/wd · sin is the displacement term simplified.
        return {-decay * w * w / wd * s, decay * (c - z * w / wd * s)};
    }
    const double root = std::sqrt(z * z - 1);
    const double r1 = -w * (z - root);
    const double r2 = -w * (z + root);
    const double e1 = std::exp(r1 * t);
    const double e2 = std::exp(r2 * t);
    return {r1 * r2 * (e2 - e1) / (r1 - r2), (r1 * e1 - r2 * e2) / (r1 - r2)};
}

} // namespace zelmar::ui
