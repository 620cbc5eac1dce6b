#pragma once

// AnimatedValue<T>: a presented value that follows its target the way each change's transaction
// says; the declarative framework's animatable data. T is any VectorArithmetic type.
//
// - `setTarget(v, transaction)`: a target equal to the current one changes nothing (and does not
//   join the transaction's completion). Otherwise, without an effective animation (none given,
//   animations disabled, or the animator's reduce motion on) the value jumps to `v` at once; with
//   one it animates from the value presented now to `v`, starting now.
// - Interruption: a new target while animating starts the new animation from the presented value,
//   and a spring keeps the velocity it had, so motion never jumps. The interrupted animation is
//   removed, and its share in its transaction's completion is released then.
// - An animation ends exactly on its target: a timing curve at its duration, a spring once both
//   its remaining displacement and its speed (measured with magnitudeSquared) fall below the
//   settling thresholds. Destroying the value removes its animation.
// - `changed` is emitted whenever the presented value changes: on every frame while animating and
//   on a jump. Views redraw on it. Emitting is the last thing a frame does, so a slot may destroy
//   this value.
// Main thread only; the animator must outlive the value.

#include "ui/animation/animator.h"
#include "ui/animation/transaction.h"
#include "ui/animation/vector_arithmetic.h"

#include "foundation/observation/signal.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

namespace zelmar::ui {

// A spring has settled when its remaining displacement and speed are below these (in the value's
// own units, and units per second).
inline constexpr double kSettledDisplacement = 1e-3;
inline constexpr double kSettledSpeed = 1e-2;
// A spring that has not settled by then (a damping fraction of 0 never does) ends on its target.
inline constexpr double kLongestSpring = 30;

template <VectorArithmetic T> class AnimatedValue {
public:
    explicit AnimatedValue(Animator& animator, T initial = T{})
        : animator_(animator), presented_(initial), target_(std::move(initial)) {}
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    const T& value() const { return presented_; }
    const T& target() const { return target_; }
    bool isAnimating() const { return running_.has_value(); }
    // The rate of change of the presented value, per second.
    T velocity() const { return running_ ? velocityAt(*running_, elapsed(*running_, animator_.now())) : T{}; }

    void setTarget(T target, const Transaction& transaction = Transaction::current()) {
        if (target == target_) {
            return;
        }
        const std::optional<Animation> animation = transaction.effectiveAnimation();
        if (!animation || animator_.reduceMotion()) {
            stop();
            target_ = std::move(target);
            presented_ = target_;
            changed_.emit();
            return;
        }
        const Instant now = animator_.now();
        T velocity = running_ ? velocityAt(*running_, elapsed(*running_, now)) : T{};
        target_ = std::move(target);
        running_.emplace(Running{*animation, now, presented_ - target_, std::move(velocity), transaction.completion});
        if (!subscription_.isActive()) {
            subscription_ = animator_.animate([this](Instant time) { return frame(time); });
        }
    }

    Signal<>& changed() { return changed_; }

private:
    struct Running {
        Animation animation;
        Instant start;
        // From the target to where the animation started, and its speed then.
        T displacement;
        T initialVelocity;
        CompletionShare completion;
    };

    static double elapsed(const Running& running, Instant now) {
        return std::chrono::duration<double>(now - running.start).count();
    }

    T combine(const Running& running, const SpringFactors& factors) const {
        return scaled(running.displacement, factors.displacement) + scaled(running.initialVelocity, factors.velocity);
    }

    T velocityAt(const Running& running, double t) const { return combine(running, running.animation.sample(t).rate); }

    void stop() {
        subscription_.cancel();
        running_.reset();
    }

    bool frame(Instant time) {
        const double t = elapsed(*running_, time);
        const AnimationSample sample = running_->animation.sample(t);
        const T offset = combine(*running_, sample.position);
        bool done = sample.finished;
        if (!done && running_->animation.isSpring()) {
            const double distance = magnitudeSquared(offset);
            const double speed = magnitudeSquared(combine(*running_, sample.rate));
            done = t >= kLongestSpring || !std::isfinite(distance) ||
                   (distance < kSettledDisplacement * kSettledDisplacement && speed < kSettledSpeed * kSettledSpeed);
        }
        if (done) {
            presented_ = target_;
            running_.reset();
        } else {
            presented_ = target_ + offset;
        }
        changed_.emit();
        return !done;
    }

    Animator& animator_;
    T presented_;
    T target_;
    std::optional<Running> running_;
    Signal<> changed_;
    // Last, so it ends before the state its callback reads.
    Animator::Subscription subscription_;
};

} // namespace zelmar::ui
