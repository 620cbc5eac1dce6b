#pragma once

// Internals of the coroutine runtime: who keeps a suspended task alive, and how it is resumed.
//
// Every spawned task has one TaskFrameOwner for its outermost coroutine frame; the frames of the
// child tasks it awaits hang off that frame. Whatever can resume a suspended task (a queued job, a
// timer, a continuation, a finished task it awaits) holds a Resumption, which holds the owner
// strongly. When the last of them goes away without resuming, for example because an executor
// stopped and dropped its queued jobs, the owner destroys the whole frame chain, so nothing leaks
// and destructors of the task's locals run. Nothing reachable from the frame itself may hold a
// Resumption of the same task, or the task could never be freed.

#include "foundation/async/cancellation.h"

#include <atomic>
#include <coroutine>
#include <memory>

namespace zelmar {

class Executor;

namespace detail {

class TaskFrameOwner : public std::enable_shared_from_this<TaskFrameOwner> {
public:
    TaskFrameOwner(std::coroutine_handle<> root, std::shared_ptr<TaskContext> context);
    ~TaskFrameOwner();
    TaskFrameOwner(const TaskFrameOwner&) = delete;
    TaskFrameOwner& operator=(const TaskFrameOwner&) = delete;

    // Called by the outermost frame as it completes: it frees itself, so the owner must not.
    void markFinished() { finished_.store(true, std::memory_order_release); }
    const std::shared_ptr<TaskContext>& context() const { return context_; }

private:
    std::coroutine_handle<> root_;
    std::shared_ptr<TaskContext> context_;
    std::atomic<bool> finished_{false};
};

// The owner of the task whose frame runs on this thread, or null outside any task.
TaskFrameOwner* currentTaskFrame();

// One way back into a suspended coroutine of a task, on a given executor.
class Resumption {
public:
    Resumption(std::shared_ptr<TaskFrameOwner> owner, std::coroutine_handle<> handle, Executor* executor)
        : owner_(std::move(owner)), handle_(handle), executor_(executor) {}

    // Resumes `handle`, a coroutine of the task running on this thread, later on the executor
    // running now. Reports a fault and terminates when called outside a task's job.
    static Resumption ofCurrent(std::coroutine_handle<> handle);
    static Resumption ofCurrentOn(std::coroutine_handle<> handle, Executor& executor);

    Executor& executor() const { return *executor_; }

    // Queues the resumption on its executor (dropped with the task when the executor has stopped).
    void post() &&;
    // Resumes right here. Only from a job that runs on the resumption's executor.
    void runHere() &&;

private:
    std::shared_ptr<TaskFrameOwner> owner_;
    std::coroutine_handle<> handle_;
    Executor* executor_;
};

} // namespace detail
} // namespace zelmar
