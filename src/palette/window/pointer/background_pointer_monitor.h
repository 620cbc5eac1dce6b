#pragma once

// BackgroundPointerMonitor: the preferred transport of the global pointer monitor. Passive taps for
// buttons and for motion run on the thread "Zelmar Pointer Input"; every event they see is captured
// and offered to the mailbox, which hands what passes to the main thread in batches.
//
// - Lifecycle: created (nothing runs), `start` (the thread makes the taps for the requested mask),
//   `stop` or a failure (taps gone, thread ending). It is never restarted; the global monitor makes
//   a new one. `stop` before the thread has run means no tap is ever made.
// - A failure (a tap or its source cannot be made, a tap stays disabled, an unsupported type in the
//   mask) is announced once on the main thread through the mailbox's `failed`.
// - Locks: `transportLock_` guards the run loop and the requested mask; the mailbox has its own.
//   They are never held together, and no callback runs under either.
// - `update` and `stop` are for the main thread; the taps are touched only on the pointer thread.
// The destructor stops the monitor and joins its thread.

#include "palette/window/pointer/delivery_mailbox.h"
#include "palette/window/pointer/passive_pointer_taps.h"

#include "foundation/async/executors/run_loop.h"
#include "foundation/async/executors/run_loop_thread.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zelmar {

class BackgroundPointerMonitor {
public:
    static constexpr const char* kThreadName = "Zelmar Pointer Input";

    BackgroundPointerMonitor(PassivePointerTaps& taps, std::uint64_t requestedEventMask,
                             std::shared_ptr<DeliveryMailbox> mailbox);
    ~BackgroundPointerMonitor();
    BackgroundPointerMonitor(const BackgroundPointerMonitor&) = delete;
    BackgroundPointerMonitor& operator=(const BackgroundPointerMonitor&) = delete;

    void start();
    void update(std::uint64_t requestedEventMask);
    void stop();

    const std::shared_ptr<DeliveryMailbox>& mailbox() const { return mailbox_; }
    // True from `start` until the thread has ended.
    bool isThreadRunning() const;

private:
    struct NativeTap {
        std::uint64_t events = 0;
        std::unique_ptr<PassivePointerTap> tap;
    };

    void runThread(RunLoop& loop);
    void reconcileTaps(RunLoop& loop);
    std::shared_ptr<NativeTap> installTap(std::uint64_t mask, RunLoop& loop);
    void handleTapEvent(const NativeTap* tap, std::uint32_t type, const BackgroundPointerEvent& event);
    void failNative(RunLoop& loop);
    void invalidateTaps();
    void invalidate(std::shared_ptr<NativeTap>& tap);
    std::uint64_t requestedEventMask() const;

    PassivePointerTaps& taps_;
    const std::shared_ptr<DeliveryMailbox> mailbox_;

    mutable std::mutex transportLock_;
    std::shared_ptr<RunLoop> runLoop_;
    bool threadRunning_ = false;
    std::uint64_t requestedEventMask_;

    // Pointer thread only.
    bool nativeMonitoringFailed_ = false;
    std::shared_ptr<NativeTap> buttonsTap_;
    std::shared_ptr<NativeTap> motionTap_;
    // Invalidated taps stay alive until the thread ends: one may be inside its own callback.
    std::vector<std::shared_ptr<NativeTap>> retiredTaps_;

    // Last, so that it is joined before anything its thread uses goes away.
    std::unique_ptr<RunLoopThread> thread_;
};

} // namespace zelmar
