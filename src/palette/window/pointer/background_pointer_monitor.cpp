/*
 * Keeps up to two passive event taps alive on a dedicated thread and feeds what they see to a
 * mailbox. The caller's thread leaves a mask or a stop request under `transportLock_` and queues a
 * block on the run loop; `reconcileTaps` then makes or drops taps to match, on the loop's own
 * thread. Tap callbacks go through `handleTapEvent`, which filters by the current mask and revives
 * a tap the system disabled. Failure paths meet in `failNative`, after which the monitor does no
 * more work.
 */
#include "palette/window/pointer/background_pointer_monitor.h"

#include "palette/window/pointer/pointer_event_masks.h"

#include "foundation/logging/loggers.h"

#include <utility>

namespace zelmar {

BackgroundPointerMonitor::BackgroundPointerMonitor(PassivePointerTaps& taps, std::uint64_t requestedEventMask,
                                                   std::shared_ptr<DeliveryMailbox> mailbox)
    : taps_(taps), mailbox_(std::move(mailbox)), requestedEventMask_(requestedEventMask) {}

BackgroundPointerMonitor::~BackgroundPointerMonitor() {
    // The stop has to precede the join: the thread sits in `loop.run` until a queued block stops
    // the loop, so joining first would wait forever.
    stop();
    thread_.reset();
}

void BackgroundPointerMonitor::start() {
    // `thread_` stays set after its thread has ended, so a second call does nothing even then.
    if (thread_) {
        return;
    }
    {
        // Set before the thread exists; set afterwards, it could overwrite the false written by a
        // thread that ended at once.
        std::lock_guard guard(transportLock_);
        threadRunning_ = true;
    }
    // The destructor joins the thread before any member goes, so the body, the blocks queued on
    // its loop and the taps' callbacks use `this`: none of them can then hold the last reference
    // and end the monitor on its own thread.
    thread_ = std::make_unique<RunLoopThread>(
        kThreadName, [this](RunLoop& loop) { runThread(loop); }, QualityOfService::userInteractive);
}

bool BackgroundPointerMonitor::isThreadRunning() const {
    std::lock_guard guard(transportLock_);
    return threadRunning_;
}

std::uint64_t BackgroundPointerMonitor::requestedEventMask() const {
    std::lock_guard guard(transportLock_);
    return requestedEventMask_;
}

void BackgroundPointerMonitor::update(std::uint64_t requestedEventMask) {
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard guard(transportLock_);
        requestedEventMask_ = requestedEventMask;
        loop = runLoop_;
    }
    // Before the thread has published its loop the stored mask is enough, as the first
    // `reconcileTaps` reads it; after the thread has ended there is nothing to update.
    if (!loop) {
        return;
    }
    // The block holds its loop weakly, since a strong reference would let the loop's own queue
    // keep it alive.
    loop->perform([this, weakLoop = std::weak_ptr<RunLoop>(loop)] {
        if (const auto loop = weakLoop.lock()) {
            reconcileTaps(*loop);
        }
    });
}

void BackgroundPointerMonitor::stop() {
    // Stopping the mailbox comes before reading `runLoop_`. If the thread has not published its
    // loop yet, no block can be queued, but the thread then finds the mailbox stopped, makes no
    // tap and never enters its loop.
    mailbox_->stop();
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard guard(transportLock_);
        loop = runLoop_;
    }
    if (!loop) {
        return;
    }
    loop->perform([this, weakLoop = std::weak_ptr<RunLoop>(loop)] {
        invalidateTaps();
        if (const auto loop = weakLoop.lock()) {
            loop->stop();
        }
    });
}

void BackgroundPointerMonitor::runThread(RunLoop& loop) {
    {
        // Published before the first look at the mask, so a concurrent `update` either finds the
        // loop or has already stored the mask read below.
        std::lock_guard guard(transportLock_);
        runLoop_ = loop.shared_from_this();
    }
    reconcileTaps(loop);
    // With no tap made, because of a failure or a stop, the loop is skipped and the thread goes
    // straight to its cleanup.
    if ((buttonsTap_ || motionTap_) && !mailbox_->isStopped()) {
        loop.run(RunLoopMode::defaultMode);
    }
    // The loop has returned, so no tap callback is on the stack and the retired taps can be
    // released here.
    invalidateTaps();
    retiredTaps_.clear();
    std::lock_guard guard(transportLock_);
    runLoop_.reset();
    threadRunning_ = false;
}

void BackgroundPointerMonitor::reconcileTaps(RunLoop& loop) {
    if (mailbox_->isStopped() || nativeMonitoringFailed_) {
        return;
    }
    const std::uint64_t mask = requestedEventMask();
    // One bit outside the two groups fails the whole monitor, even if the other bits could be
    // served.
    if ((mask & ~(buttonEventMask | motionEventMask)) != 0) {
        Loggers::windows.error("Unsupported passive background pointer event mask %{public}llu", mask);
        failNative(loop);
        return;
    }
    // A buttons tap stays once made: the per-event mask check filters what nobody asks for, and
    // remaking it would lose a press between two taps.
    if ((mask & buttonEventMask) != 0 && !buttonsTap_) {
        buttonsTap_ = installTap(buttonEventMask, loop);
        if (!buttonsTap_) {
            failNative(loop);
            return;
        }
    }
    // Unlike the buttons tap, the motion tap goes as soon as its bits leave the mask, and a later
    // mask can bring a new one.
    if ((mask & motionEventMask) == 0) {
        invalidate(motionTap_);
        return;
    }
    if (motionTap_) {
        return;
    }
    motionTap_ = installTap(motionEventMask, loop);
    if (!motionTap_) {
        failNative(loop);
    }
}

std::shared_ptr<BackgroundPointerMonitor::NativeTap> BackgroundPointerMonitor::installTap(std::uint64_t mask,
                                                                                          RunLoop& loop) {
    auto native = std::make_shared<NativeTap>();
    native->events = mask;
    // The callback gets a bare address because the tap it belongs to is owned by `native`; a
    // shared pointer here would form a cycle. `handleTapEvent` compares the address and never
    // dereferences it.
    const NativeTap* identity = native.get();
    native->tap = taps_.createTap(mask, [this, identity](std::uint32_t type, const BackgroundPointerEvent& event) {
        handleTapEvent(identity, type, event);
    });
    if (!native->tap) {
        Loggers::windows.error("Unable to create passive background pointer tap with mask %{public}llu", mask);
        return nullptr;
    }
    if (!native->tap->addToRunLoop(loop)) {
        native->tap->invalidate();
        Loggers::windows.error("Unable to create passive background pointer tap run-loop source with mask %{public}llu",
                               mask);
        return nullptr;
    }
    native->tap->setEnabled(true);
    // Enabling reports no result, so the state is read back; a tap still off counts as a failed
    // installation.
    if (!native->tap->isEnabled()) {
        Loggers::windows.error(
            "Passive background pointer tap remained disabled after installation with mask %{public}llu", mask);
        native->tap->invalidate();
        return nullptr;
    }
    Loggers::windows.debug(
        "Enabled passive background pointer monitoring on its dedicated run-loop thread with mask %{public}llu", mask);
    return native;
}

void BackgroundPointerMonitor::handleTapEvent(const NativeTap* tap, std::uint32_t type,
                                              const BackgroundPointerEvent& event) {
    // An address that matches neither field belongs to a retired tap, and its event is dropped.
    // The shared copy keeps the tap alive while this call runs.
    const std::shared_ptr<NativeTap> current =
        buttonsTap_.get() == tap ? buttonsTap_ : (motionTap_.get() == tap ? motionTap_ : nullptr);
    if (!current) {
        return;
    }
    if (type != kTapDisabledByTimeout && type != kTapDisabledByUserInput) {
        // Checked per event because a tap covers its whole group: with a single button type
        // requested, the buttons tap still reports the others.
        if ((requestedEventMask() & eventTypeBit(type)) == 0) {
            return;
        }
        mailbox_->enqueue(event);
        return;
    }
    // A disabled tap is not switched on again once the monitor is stopping.
    if (mailbox_->isStopped()) {
        return;
    }
    Loggers::windows.error(
        "Passive background pointer tap with mask %{public}llu was disabled with event type %{public}u",
        current->events, type);
    if (current->tap) {
        current->tap->setEnabled(true);
        if (current->tap->isEnabled()) {
            return;
        }
    }
    Loggers::windows.error("Unable to restore disabled passive background pointer tap with mask %{public}llu",
                           current->events);
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard guard(transportLock_);
        loop = runLoop_;
    }
    if (loop) {
        failNative(*loop);
    }
}

void BackgroundPointerMonitor::failNative(RunLoop& loop) {
    // This flag makes later `reconcileTaps` calls return early, so a mask update still queued
    // cannot install taps after the failure.
    nativeMonitoringFailed_ = true;
    mailbox_->fail();
    invalidateTaps();
    loop.stop();
}

void BackgroundPointerMonitor::invalidateTaps() {
    invalidate(motionTap_);
    invalidate(buttonsTap_);
}

// Takes one of the tap fields by reference and leaves it empty, which is how `reconcileTaps` and
// `handleTapEvent` know the tap is gone.
void BackgroundPointerMonitor::invalidate(std::shared_ptr<NativeTap>& tap) {
    if (!tap) {
        return;
    }
    if (tap->tap) {
        tap->tap->invalidate();
    }
    retiredTaps_.push_back(std::move(tap));
    tap.reset();
}

} // namespace zelmar
