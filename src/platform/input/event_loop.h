#pragma once

// EventLoop: run-loop modes and nested tracking loops over our application's event queue.
//
// - Events for our windows queue up; outside a tracking loop each goes to its window in turn.
// - `nextEvent` runs the loop nested in `mode` until an event matching `mask` is queued (answering
//   and, with `dequeue`, removing it) or `until` passes on the injected clock (nothing). Events
//   that do not match stay queued, in order, for later. A quit request ends the wait: nothing.
// - `postEvent` queues an event of our own, at the end or, with `atStart`, before every other.
// - `trackEvents` calls the handler with each matching event until it sets `stop`; at the time-out
//   or when the loop ends early (a quit request) the handler hears nothing once and the loop ends.
// - Run-loop modes: `performInDefaultMode` work and default-mode timers wait while a tracking loop
//   (or a menu, through `enterEventTracking`) runs, and run once the last one has ended, in order.
//   Timers added for the eventTracking mode fire inside tracking loops; common-mode timers always.
// Main thread only. Tracking loops nest; each ends before the one that started it.

#include "platform/windows/input_event.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/run_loop.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zelmar::platform {

class EventLoop {
public:
    using TrackHandler = std::function<void(const std::optional<InputEvent>& event, bool& stop)>;

    // Holds the loop in the eventTracking mode while it lives (a menu's own loop).
    class TrackingScope {
    public:
        explicit TrackingScope(std::function<void()> end) : end_(std::move(end)) {}
        TrackingScope(TrackingScope&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
        TrackingScope& operator=(TrackingScope&&) = delete;
        ~TrackingScope() {
            if (end_) {
                end_();
            }
        }

    private:
        std::function<void()> end_;
    };

    virtual ~EventLoop() = default;

    virtual std::optional<InputEvent> nextEvent(EventMask mask, std::optional<Instant> until, RunLoopMode mode,
                                                bool dequeue = true) = 0;
    virtual void postEvent(InputEvent event, bool atStart) = 0;
    virtual void trackEvents(EventMask mask, std::optional<Duration> timeout, RunLoopMode mode,
                             TrackHandler handler) = 0;

    virtual void performInDefaultMode(Job job) = 0;
    virtual Timer addTimer(Instant fireDate, Job job, RunLoopModes modes) = 0;
    // The mode of the innermost loop running; default when no nested loop runs.
    virtual RunLoopMode currentMode() const = 0;
    [[nodiscard]] virtual TrackingScope enterEventTracking() = 0;
};

// Runs the platform's event loop nested, for tracking loops.
class NestedLoopDriver {
public:
    enum class Result { woken, timedOut, interrupted };

    virtual ~NestedLoopDriver() = default;
    // Runs until `wake`, the deadline, or a quit request of the application.
    virtual Result run(std::optional<Instant> deadline) = 0;
    // Ends the innermost run (from inside it).
    virtual void wake() = 0;
};

} // namespace zelmar::platform
