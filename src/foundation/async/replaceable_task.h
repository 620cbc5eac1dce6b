#pragma once

// ReplaceableTask: one task per purpose. Starting a new task cancels the one before, so at most
// one of them is current; the owner keeps this as a member, and destroying it cancels the task.
//
//     refreshTask_.start(mainExecutor_, refresh(weakSelf, deadline));
//
// A task that wakes from a sleep or an await should end silently when it was cancelled or is no
// longer the owner's current task: `isCurrent()` called from inside it answers that (after
// checking, through a weak reference, that the owner still lives).
// Not thread-safe: use it from one executor, normally the main one.

#include "foundation/async/executors/executor.h"
#include "foundation/async/source_location.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

namespace zelmar {

class ReplaceableTask {
public:
    ReplaceableTask() = default;
    ~ReplaceableTask() { cancel(); }
    ReplaceableTask(const ReplaceableTask&) = delete;
    ReplaceableTask& operator=(const ReplaceableTask&) = delete;

    // Cancels the current task, if any, and spawns `task` on `executor` in its place.
    TaskHandle<void> start(Executor& executor, Task<void> task, TaskPriority priority = TaskPriority::medium,
                           SourceLocation origin = SourceLocation::current()) {
        cancel();
        current_ = spawn(executor, std::move(task), priority, origin);
        return current_;
    }

    // Cancels the current task and forgets it.
    void cancel() { std::exchange(current_, TaskHandle<void>()).cancel(); }

    // True when a task was started, not cancelled, and has not finished.
    bool isActive() const { return current_ && !current_.isCancelled() && !current_.isFinished(); }

    // True when called from inside the current task, and it has not been cancelled.
    bool isCurrent() const { return current_.isCurrentTask() && !current_.isCancelled(); }

    const TaskHandle<void>& handle() const { return current_; }

private:
    TaskHandle<void> current_;
};

} // namespace zelmar
