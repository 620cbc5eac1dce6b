#pragma once

// DeliveryMailbox: hands the events the pointer thread captured to the main thread in batches.
//
// - `enqueue` (pointer thread) offers an event to the buffer; when it is queued and no drain is
//   scheduled yet, one drain is posted to the main executor. So at most one drain waits at a time,
//   however fast events arrive.
// - `drain` (main thread) takes every pending event under the lock and calls `deliver` outside it.
// - `fail` (pointer thread) announces the failure once on the main thread; `stop` (main thread)
//   ends delivery for good. After either, nothing is queued or delivered, and a failure
//   announcement still on its way when the mailbox stops does nothing.
// - `requestReconciliation` (main thread, on nearly every pointer move) takes no lock: the pointer
//   thread may be judging that very move under it. The request is noted and the buffer takes it
//   before it judges the next event, or before `inspect` shows it.
// - The lock guards the buffer and the flags; no callback runs while it is held.
// Hold it through a shared_ptr: the blocks it posts hold it weakly.

#include "palette/window/pointer/background_pointer_event_buffer.h"

#include "foundation/async/executors/executor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zelmar {

class DeliveryMailbox : public std::enable_shared_from_this<DeliveryMailbox> {
public:
    using Deliver = std::function<void(std::vector<BackgroundPointerEvent>)>;
    using Failed = std::function<void()>;

    DeliveryMailbox(Executor& mainExecutor, Deliver deliver, Failed failed, BackgroundPointerEventBuffer buffer);

    void enqueue(const BackgroundPointerEvent& event);
    void drain();
    void fail();
    void stop();

    bool isStopped() const;
    void setInterestRegions(std::optional<std::vector<Rect>> regions);
    void requestReconciliation();
    BackgroundPointerStatistics statistics() const;
    // Runs `body` on the buffer under the lock, for diagnosis and tests.
    void inspect(const std::function<void(const BackgroundPointerEventBuffer&)>& body);

private:
    Executor& mainExecutor_;
    mutable std::mutex lock_;
    Deliver deliver_;
    Failed failed_;
    BackgroundPointerEventBuffer buffer_;
    bool stopped_ = false;
    bool drainScheduled_ = false;
    bool failureScheduled_ = false;
    std::atomic<bool> reconciliationRequested_{false};

    // Under the lock.
    void takeReconciliationRequest();
};

} // namespace zelmar
