#pragma once

// Animator: the frame clock that drives every running animation of one main thread. It ticks
// only while something animates: `animate(onFrame)` subscribes a callback, the first subscription
// starts frames at the frame interval on the injected clock (the ManualClock in tests, the system
// clock in the application), and when the last one ends no timer is left, so an idle program is
// never woken by it.
//
// - Frames are timer jobs on the main executor at a fixed cadence from the first frame; a frame
//   that comes late is followed by the next one an interval later, never by a burst.
// - On each frame every subscribed callback gets the frame time; one answering false is
//   unsubscribed. Callbacks may subscribe, end subscriptions (theirs too) and post work.
// - `mediaTime()` is the clock's uptime in seconds: the time line layer animations begin and end
//   on, as the platform's media time is.
// - Reduce motion: when set, animated changes are shown at once (AnimatedValue) and their
//   completions still run. Layer animations are the caller's to skip.
// Main thread only. The clock and executor must outlive the animator; the animator must outlive
// its subscriptions.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelmar::ui {

// 60 frames per second, the display link's rate.
inline constexpr Duration kFrameInterval = std::chrono::nanoseconds(16'666'667);

class Animator {
    struct Entry;

public:
    Animator(Clock& clock, Executor& executor, Duration frameInterval = kFrameInterval);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    Instant now() const { return clock_.now(); }
    double mediaTime() const;
    Executor& executor() const { return executor_; }
    Duration frameInterval() const { return frameInterval_; }

    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduceMotion) { reduceMotion_ = reduceMotion; }

    // True while frames are scheduled.
    bool isTicking() const { return inFrame_ || timer_.isPending(); }
    // Frames delivered so far.
    std::uint64_t frameCount() const { return frameCount_; }

    // A subscription to frames; ending it (destroying, reassigning or `cancel`) stops the callback.
    class [[nodiscard]] Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { cancel(); }

        void cancel();
        // True until cancelled or until its callback answered false.
        bool isActive() const;

    private:
        friend class Animator;
        explicit Subscription(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        std::shared_ptr<Entry> entry_;
    };

    Subscription animate(std::function<bool(Instant)> onFrame);

    // Called when the frames stop: the last subscription ended after frames were scheduled. The
    // end of a burst of animation, for work that should wait until then.
    void setOnStill(std::function<void()> handler) { onStill_ = std::move(handler); }

private:
    struct Entry {
        std::function<bool(Instant)> onFrame;
        bool active = true;
        // Set while `onFrame` runs, which may end its own subscription.
        bool running = false;
        // Cleared when the animator goes first.
        Animator* animator = nullptr;
    };

    void scheduleFrame(Instant deadline);
    void frame();
    void endFrame(Instant time);
    // Drops the frame timer once no subscription is left.
    void subscriptionEnded();

    Clock& clock_;
    Executor& executor_;
    Duration frameInterval_;
    std::vector<std::shared_ptr<Entry>> entries_;
    Timer timer_;
    Instant lastDeadline_{};
    std::uint64_t frameCount_ = 0;
    std::function<void()> onStill_;
    bool inFrame_ = false;
    bool reduceMotion_ = false;
};

} // namespace zelmar::ui
