#pragma once

// WorldTaps: the event taps of the simulated window server. Every event the input source makes
// runs through them before it reaches an application: first the taps of the target process, then
// the session taps from head to tail, then the annotated-session taps.
//
// - A tap hears an event when it is enabled, installed on a run loop, and its mask holds the type.
//   Its callback runs on that loop's thread (inline for the main loop) while the window server
//   waits, so the order of events is kept. Installed, it is a source of its loop, so a run of that
//   loop goes on until the tap is invalidated. An active filter may change the event or swallow it;
//   a listen-only tap's answer is ignored.
// - A callback that takes longer than the limit on the World's clock disables its tap, which then
//   hears kTapDisabledByTimeout; `disable` does the same by hand, for either notice. Re-enabling
//   fails while `failReenable` has failures left.
// - `records` keep, per tap and event, what happened: passed, changed, swallowed or a notice; the
//   last kRecordsKept of them, so that a long run does not grow with every pointer move.
// - While `waitsForListeners` is off, a listen-only tap on a thread of its own gets a copy of the
//   event queued on its loop and the event goes on at once, as the real window server hands
//   passive listeners their copies; such a tap is never timed. A copy of an event meant for our
//   own process does not wake the tap's thread: it runs, in order, before the next copy that does
//   (one of another application's event, or every kDeferredCopiesKept-th of ours), so a sweep over
//   our own windows does not wake the listener for every move. On, the window server waits for
//   every tap (the default: the order of everything a test sees is then fixed).
// - Permissions (WorldPermissions): an active filter is made only with Accessibility, a listen-only
//   tap with it or with input monitoring; while its permission is denied a tap hears nothing.
// - Key events carry the keyboard's type (WorldKeyboard) in their keyboard-type field, and every
//   event the process it is meant for in its target field.
// - An event that no tap's location, process and mask take costs a look at the list under its lock.
// Creation, installing and enabling are safe from any thread (a callback may re-enable its own
// tap); `process` and the controls are for the main thread.

#include "platform/input/event_taps.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/run_loop.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

class SimTap final : public EventTap {
public:
    SimTap(std::uint64_t number, TapOptions options, EventTaps::Callback callback)
        : number_(number), options_(options),
          callback_(std::make_shared<const EventTaps::Callback>(std::move(callback))) {}

    std::uint64_t number() const { return number_; }
    const TapOptions& options() const { return options_; }

private:
    friend class WorldTaps;
    std::uint64_t number_;
    TapOptions options_;
    // Shared with the calls queued on the tap's thread, which need not copy it for every event.
    std::shared_ptr<const EventTaps::Callback> callback_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> valid_{true};
    std::atomic<bool> installed_{false};
    // Null with `installed_`: the main thread.
    std::shared_ptr<RunLoop> loop_;
    // The tap's source on `loop_`: as on the platform, an installed tap keeps its loop running.
    std::shared_ptr<RunLoopSource> source_;
    // Copies queued on `loop_` without waking it since the last one that woke it (main thread).
    std::size_t deferredCopies_ = 0;
};

class WorldTaps {
public:
    enum class Outcome { passed, changed, swallowed, notice };
    struct Record {
        std::uint64_t tap = 0;
        std::uint32_t type = 0;
        Outcome outcome = Outcome::passed;
        std::int64_t eventNumber = 0;
    };

    static constexpr std::size_t kRecordsKept = 4096;
    // At most this many copies of our own process's events wait on a passive listener's loop.
    static constexpr std::size_t kDeferredCopiesKept = 64;

    explicit WorldTaps(World& world) : world_(world) {}

    std::shared_ptr<EventTap> create(TapOptions options, EventTaps::Callback callback);
    bool install(const std::shared_ptr<EventTap>& tap, std::shared_ptr<RunLoop> loop);
    bool enable(const std::shared_ptr<EventTap>& tap, bool enabled);
    bool isEnabled(const std::shared_ptr<EventTap>& tap) const;
    void invalidate(const std::shared_ptr<EventTap>& tap);

    // Runs `event`, meant for `target`, through the taps; nothing when one swallowed it.
    std::optional<InputEvent> process(InputEvent event, Pid target);
    // Only the taps of `target` (an event posted to one process).
    std::optional<InputEvent> processForPid(InputEvent event, Pid target);

    // Controls.
    void failCreate(int times) { failCreate_ += times; }
    void failSource(int times) { failSource_ += times; }
    void failReenable(int times) { failReenable_ += times; }
    void setCallbackLimit(std::optional<Duration> limit) { callbackLimit_ = limit; }
    void setWaitsForListeners(bool waits) { waitsForListeners_ = waits; }
    void setSecureInput(bool on) { secureInput_ = on; }
    bool isSecureInput() const { return secureInput_; }
    // Disables a tap and sends it the notice (kTapDisabledByTimeout or kTapDisabledByUserInput).
    void disable(const std::shared_ptr<EventTap>& tap, std::uint32_t notice);

    std::vector<Record> records() const;
    // The valid taps, head to tail.
    std::vector<std::shared_ptr<SimTap>> list() const;

private:
    std::optional<InputEvent> runThrough(InputEvent event, Pid target, bool processTapsOnly);
    std::optional<InputEvent> runThroughCandidates(InputEvent event, Pid target,
                                                   const std::vector<std::shared_ptr<SimTap>>& taps);
    // The valid taps that may hear `type` for `target`, head to tail, into `taps` (emptied first);
    // none for most events of a program that only listens.
    void candidates(EventType type, Pid target, bool processTapsOnly, std::vector<std::shared_ptr<SimTap>>& taps) const;
    // Calls the tap's callback on its thread and waits for the answer.
    TapVerdict call(SimTap& tap, std::uint32_t type, TapEvent& event);
    void record(Record record);
    // Active filters need Accessibility; listening needs it or the input-monitoring permission.
    bool isPermitted(TapOption option) const;

    World& world_;
    mutable std::mutex mutex_;
    // Head to tail.
    std::vector<std::shared_ptr<SimTap>> taps_;
    std::deque<Record> records_;
    // The candidates' list of the last event, kept for its capacity (main thread).
    std::vector<std::shared_ptr<SimTap>> candidatesScratch_;
    std::uint64_t nextNumber_ = 1;
    std::atomic<int> failCreate_{0};
    std::atomic<int> failSource_{0};
    std::atomic<int> failReenable_{0};
    std::optional<Duration> callbackLimit_;
    std::atomic<bool> waitsForListeners_{true};
    bool secureInput_ = false;
};

} // namespace zelmar::platform::sim
