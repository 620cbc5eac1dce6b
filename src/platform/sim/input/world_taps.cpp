/*
 * Passes each input event along a snapshot of the taps that may hear it, handing each active
 * filter's result to the next tap. `runThrough` picks the candidates under the lock, then lets go
 * of it before any callback runs, so a callback may call back into this class. `call` carries a
 * callback to the tap's own loop and blocks for the verdict, while passive listeners may get a
 * queued copy instead. The list and the records share one mutex; a tap's state flags are atomics,
 * read again just before each delivery.
 */
#include "platform/sim/input/world_taps.h"

#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <future>
#include <utility>

namespace zelmar::platform::sim {

namespace {

// Takes one planned failure off the counter. A lost exchange reloads `left`, so with 1 left and
// two threads, one gets true and the other sees 0 and gets false; the counter is not taken below
// zero here.
bool takeFailure(std::atomic<int>& counter) {
    int left = counter.load();
    while (left > 0) {
        if (counter.compare_exchange_weak(left, left - 1)) {
            return true;
        }
    }
    return false;
}

// Null for a null tap and for an `EventTap` of another kind, which the callers treat like a tap
// that is no longer valid.
SimTap* simTap(const std::shared_ptr<EventTap>& tap) {
    return dynamic_cast<SimTap*>(tap.get());
}

} // namespace

std::shared_ptr<EventTap> WorldTaps::create(TapOptions options, EventTaps::Callback callback) {
    // The planned failure is taken first, so a call that would be refused anyway still uses one
    // up.
    if (takeFailure(failCreate_) || !callback || !isPermitted(options.option)) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    auto tap = std::make_shared<SimTap>(nextNumber_++, options, std::move(callback));
    // A later head tap goes before earlier ones: A then B, both placed at the head, gives B, A.
    // The tap starts enabled but hears nothing until `install`.
    if (options.placement == TapPlacement::head) {
        taps_.insert(taps_.begin(), tap);
    } else {
        taps_.push_back(tap);
    }
    return tap;
}

bool WorldTaps::install(const std::shared_ptr<EventTap>& tap, std::shared_ptr<RunLoop> loop) {
    SimTap* sim = simTap(tap);
    // The failure is tested last, so a null or invalidated tap does not use one up.
    if (sim == nullptr || !sim->valid_ || takeFailure(failSource_)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // Installing again moves the tap: the old source has to go first, or it would keep the earlier
    // loop running.
    if (sim->source_) {
        sim->source_->invalidate();
        sim->source_.reset();
    }
    if (loop) {
        // The source does no work of its own; it is there so that the loop has something to wait
        // for.
        sim->source_ = RunLoopSource::create([] {});
        loop->addSource(sim->source_);
    }
    sim->loop_ = std::move(loop);
    sim->installed_ = true;
    return true;
}

bool WorldTaps::enable(const std::shared_ptr<EventTap>& tap, bool enabled) {
    SimTap* sim = simTap(tap);
    if (sim == nullptr || !sim->valid_) {
        return false;
    }
    // Only a real change from disabled to enabled can use up a failure; enabling an enabled tap
    // cannot.
    if (enabled && !sim->enabled_ && takeFailure(failReenable_)) {
        return false;
    }
    sim->enabled_ = enabled;
    // The result is the tap's state, not success: turning a tap off returns false.
    return sim->enabled_;
}

bool WorldTaps::isEnabled(const std::shared_ptr<EventTap>& tap) const {
    const SimTap* sim = simTap(tap);
    return sim != nullptr && sim->valid_ && sim->enabled_;
}

void WorldTaps::invalidate(const std::shared_ptr<EventTap>& tap) {
    if (SimTap* sim = simTap(tap)) {
        // Cleared before the tap leaves the list, because an event already under way walks its own
        // snapshot and skips the tap by this flag.
        sim->valid_ = false;
        // Carried out of the locked block so that the loop is woken without the mutex held. It
        // stays null when there was no source, so a second call wakes nothing.
        std::shared_ptr<RunLoop> loop;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(taps_, [sim](const std::shared_ptr<SimTap>& entry) { return entry.get() == sim; });
            if (sim->source_) {
                sim->source_->invalidate();
                sim->source_.reset();
                loop = sim->loop_;
            }
        }
        // A run waiting on the loop notices that its last source has gone.
        if (loop) {
            loop->wakeUp();
        }
    }
}

std::optional<InputEvent> WorldTaps::process(InputEvent event, Pid target) {
    return runThrough(std::move(event), target, false);
}

std::optional<InputEvent> WorldTaps::processForPid(InputEvent event, Pid target) {
    return runThrough(std::move(event), target, true);
}

void WorldTaps::disable(const std::shared_ptr<EventTap>& tap, std::uint32_t notice) {
    SimTap* sim = simTap(tap);
    if (sim == nullptr || !sim->valid_) {
        return;
    }
    // Cleared before the notice goes out: the callback may enable its tap again in answer, and
    // clearing it afterwards would undo that.
    sim->enabled_ = false;
    TapEvent event(InputEvent{}, world_.windows().primaryHeight());
    if (sim->installed_) {
        // Goes straight to `call`, which looks at neither `enabled_` nor the callback limit, so a
        // disabled tap still hears its notice and a slow answer does not cause another one.
        call(*sim, notice, event);
    }
    record({sim->number(), notice, Outcome::notice, 0});
}

std::vector<WorldTaps::Record> WorldTaps::records() const {
    std::lock_guard lock(mutex_);
    return {records_.begin(), records_.end()};
}

std::vector<std::shared_ptr<SimTap>> WorldTaps::list() const {
    std::lock_guard lock(mutex_);
    return taps_;
}

bool WorldTaps::isPermitted(TapOption option) const {
    const WorldPermissions& permissions = world_.permissions();
    return permissions.isGranted(Permission::accessibility) ||
           (option == TapOption::listenOnly && permissions.isGranted(Permission::listenEvent));
}

void WorldTaps::candidates(EventType type, Pid target, bool processTapsOnly,
                           std::vector<std::shared_ptr<SimTap>>& taps) const {
    taps.clear();
    {
        std::lock_guard lock(mutex_);
        for (const std::shared_ptr<SimTap>& tap : taps_) {
            const TapOptions& options = tap->options();
            // A process tap needs the matching process; other taps drop out when the event was
            // posted to one process.
            const bool location = options.location == TapLocation::process ? options.pid == target : !processTapsOnly;
            // `enabled_` is left out here on purpose of timing: an earlier tap's callback can
            // switch a later one on or off, so it is tested at delivery.
            if (location && tap->valid_ && tap->installed_ && maskMatches(options.mask, type)) {
                taps.push_back(tap);
            }
        }
    }
    if (taps.empty()) {
        return;
    }
    // A tap whose permission was taken away hears nothing until it comes back.
    const bool activeAllowed = isPermitted(TapOption::activeFilter);
    // Whatever allows active filters allows listening too, so the second lookup is needed only
    // when the first says no.
    const bool listenAllowed = activeAllowed || isPermitted(TapOption::listenOnly);
    std::erase_if(taps, [&](const std::shared_ptr<SimTap>& tap) {
        return tap->options().option == TapOption::activeFilter ? !activeAllowed : !listenAllowed;
    });
}

std::optional<InputEvent> WorldTaps::runThrough(InputEvent event, Pid target, bool processTapsOnly) {
    // A callback on this thread may make an event of its own: that one gets a list of its own.
    std::vector<std::shared_ptr<SimTap>> taps = std::exchange(candidatesScratch_, {});
    candidates(event.type, target, processTapsOnly, taps);
    std::optional<InputEvent> passed =
        taps.empty() ? std::optional(std::move(event)) : runThroughCandidates(std::move(event), target, taps);
    // Drops the references to the taps but keeps the capacity for the next event.
    taps.clear();
    candidatesScratch_ = std::move(taps);
    return passed;
}

std::optional<InputEvent> WorldTaps::runThroughCandidates(InputEvent event, Pid target,
                                                          const std::vector<std::shared_ptr<SimTap>>& taps) {
    const double height = world_.windows().primaryHeight();
    const Pid ownPid = world_.windows().ownPid();
    const auto type = static_cast<std::uint32_t>(event.type);
    const bool isKeyEvent =
        event.type == EventType::keyDown || event.type == EventType::keyUp || event.type == EventType::flagsChanged;
    const std::int64_t keyboardType = isKeyEvent ? world_.keyboard().keyboardType() : 0;
    // One pass over the list for each phase: a list of session A, process B, session C is heard as
    // B, A, C.
    for (const TapLocation phase : {TapLocation::process, TapLocation::session, TapLocation::annotatedSession}) {
        for (const std::shared_ptr<SimTap>& tap : taps) {
            const TapOptions& options = tap->options();
            // Tested again for each tap because a callback earlier in this run may have disabled
            // or invalidated it.
            if (options.location != phase || !tap->valid_ || !tap->enabled_ || !tap->installed_) {
                continue;
            }
            TapEvent tapped(event, height);
            tapped.setIntegerField(TapEventField::targetPid, target);
            if (isKeyEvent) {
                tapped.setIntegerField(TapEventField::keyboardType, keyboardType);
            }
            if (options.option == TapOption::listenOnly && !waitsForListeners_ && tap->loop_ &&
                !tap->loop_->isCurrent()) {
                // Our own process gets its copy through its event stream at once; the listener's
                // copy of it can wait, in order, for the next copy that wakes the thread.
                const bool defers = target == ownPid && tap->deferredCopies_ + 1 < kDeferredCopiesKept;
                tap->deferredCopies_ = defers ? tap->deferredCopies_ + 1 : 0;
                // The closure owns its copy of the event and shares the callback, so it depends on
                // neither this frame nor the tap when it runs later.
                tap->loop_->perform([callback = tap->callback_, type,
                                     tapped = std::move(tapped)]() mutable { (*callback)(type, tapped); },
                                    RunLoopModes::common(), defers ? WakeUp::no : WakeUp::yes);
                record({tap->number(), type, Outcome::passed, event.eventNumber});
                continue;
            }
            const Instant start = world_.clock().now();
            const TapVerdict verdict = call(*tap, type, tapped);
            // Taking exactly the limit still passes. Past it, the verdict and any edits are
            // dropped, since `event` has not been assigned yet.
            if (callbackLimit_ && world_.clock().now() - start > *callbackLimit_) {
                // Too slow: the window server stops waiting for this tap and lets the event by.
                disable(tap, kTapDisabledByTimeout);
                continue;
            }
            if (options.option == TapOption::listenOnly) {
                record({tap->number(), type, Outcome::passed, event.eventNumber});
                continue;
            }
            if (verdict == TapVerdict::swallow) {
                record({tap->number(), type, Outcome::swallowed, event.eventNumber});
                return std::nullopt;
            }
            const bool changed = !(tapped.event() == event);
            record({tap->number(), type, changed ? Outcome::changed : Outcome::passed, event.eventNumber});
            // The next tap, and in the end the application, get this tap's version.
            event = tapped.event();
        }
    }
    return event;
}

TapVerdict WorldTaps::call(SimTap& tap, std::uint32_t type, TapEvent& event) {
    // On the loop's own thread the call must be made directly: queued there, it would wait for a
    // thread that is blocked on the answer.
    if (tap.loop_ == nullptr || tap.loop_->isCurrent()) {
        return (*tap.callback_)(type, event);
    }
    auto answer = std::make_shared<std::promise<TapVerdict>>();
    std::future<TapVerdict> future = answer->get_future();
    // `event` is captured by reference, so the callback's edits reach the caller, whose frame
    // stays in place while it waits below.
    tap.loop_->perform(
        [answer, callback = tap.callback_, type, &event]() mutable { answer->set_value((*callback)(type, event)); });
    // Leaves the queued closure as the promise's only owner. If the loop drops it unrun, the
    // promise breaks and `get` throws; with our reference kept, `get` would wait forever.
    answer.reset();
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The tap's thread has ended: its loop dropped the call.
        return TapVerdict::pass;
    }
}

// Takes the mutex, which is not recursive, so it must not be called with the lock held. At the
// limit the oldest entry makes room for the new one.
void WorldTaps::record(Record entry) {
    std::lock_guard lock(mutex_);
    if (records_.size() == kRecordsKept) {
        records_.pop_front();
    }
    records_.push_back(entry);
}

} // namespace zelmar::platform::sim
