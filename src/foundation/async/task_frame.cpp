/*
 * Tracks which task runs on each thread and brings suspended coroutines back on an executor. A
 * thread-local pointer names the running owner; ofCurrent and ofCurrentOn read it to build a
 * Resumption, post queues that as a job, and runHere sets the pointer again around the resume.
 */
#include "foundation/async/task_frame.h"

#include "foundation/async/async_fault.h"
#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/executor.h"

#include <exception>
#include <utility>

namespace zelmar::detail {
namespace {

thread_local TaskFrameOwner* tCurrentFrame = nullptr;

class FrameScope {
public:
    // Saves the earlier value so that nested scopes unwind in order, as when one task's frame is
    // destroyed while another runs.
    explicit FrameScope(TaskFrameOwner* frame) : previous_(std::exchange(tCurrentFrame, frame)) {}
    ~FrameScope() { tCurrentFrame = previous_; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    TaskFrameOwner* previous_;
};

} // namespace

TaskFrameOwner::TaskFrameOwner(std::coroutine_handle<> root, std::shared_ptr<TaskContext> context)
    : root_(root), context_(std::move(context)) {}

TaskFrameOwner::~TaskFrameOwner() {
    if (!finished_.load(std::memory_order_acquire)) {
        // Destructors of the frame's locals run inside destroy and still find this task through
        // currentTaskContext.
        FrameScope scope(this);
        root_.destroy();
    }
}

TaskFrameOwner* currentTaskFrame() {
    return tCurrentFrame;
}

std::shared_ptr<TaskContext> currentTaskContext() {
    return tCurrentFrame != nullptr ? tCurrentFrame->context() : nullptr;
}

Resumption Resumption::ofCurrent(std::coroutine_handle<> handle) {
    Executor* executor = CurrentExecutor::get();
    if (executor == nullptr) {
        reportAsyncFault("A task suspended outside any executor's job; it could never resume.");
        std::terminate();
    }
    return ofCurrentOn(handle, *executor);
}

Resumption Resumption::ofCurrentOn(std::coroutine_handle<> handle, Executor& executor) {
    if (tCurrentFrame == nullptr) {
        reportAsyncFault("A coroutine was awaited outside a spawned task.");
        std::terminate();
    }
    return Resumption(tCurrentFrame->shared_from_this(), handle, &executor);
}

void Resumption::post() && {
    Executor* executor = executor_;
    executor->post([resumption = std::move(*this)]() mutable { std::move(resumption).runHere(); });
}

void Resumption::runHere() && {
    // Declared before the scope, so the thread's pointer is restored before this reference,
    // possibly the last, is released.
    const std::shared_ptr<TaskFrameOwner> owner = std::move(owner_);
    FrameScope scope(owner.get());
    std::exchange(handle_, nullptr).resume();
}

} // namespace zelmar::detail
