#pragma once

// Spring: a damped harmonic oscillator described the way the declarative framework does, by a
// response (the period of the undamped spring, in seconds) and a damping fraction (1 critically
// damped, below 1 bouncy, above 1 sluggish). Stiffness is (2π / response)² and damping
// 4π · dampingFraction / response, for a unit mass.
//
// A spring moving a value from `from` towards `to` with initial velocity v0 follows, per component,
//     x(t) = to + (from − to) · displacementFactor(t) + v0 · velocityFactor(t)
// so any vector type can be sprung with two scalar factors per frame (`SpringState`). The factors
// are the closed-form solutions of the oscillator for each damping regime.
//
// The blend duration is recorded for callers that compare animations and otherwise unused: a
// retargeted spring keeps its velocity, which is what blending approximates.

#include <algorithm>

namespace zelmar::ui {

struct SpringFactors {
    double displacement = 0;
    double velocity = 0;
};

class Spring {
public:
    Spring(double response, double dampingFraction, double blendDuration = 0);

    double response() const { return response_; }
    double dampingFraction() const { return dampingFraction_; }
    double blendDuration() const { return blendDuration_; }
    double naturalFrequency() const { return omega_; }

    // The factors of x(t) above at `t` seconds, and of its derivative x'(t).
    SpringFactors position(double t) const;
    SpringFactors velocity(double t) const;

    bool operator==(const Spring& other) const {
        return response_ == other.response_ && dampingFraction_ == other.dampingFraction_ &&
               blendDuration_ == other.blendDuration_;
    }

private:
    double response_;
    double dampingFraction_;
    double blendDuration_;
    double omega_;
};

} // namespace zelmar::ui
