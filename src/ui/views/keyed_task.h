#pragma once

// KeyedTask<Id>: the declarative framework's `task(id:priority:)`. A view calls `update(id)` on
// each refresh; the body runs as a task on the main executor, started for the first id and
// restarted whenever the id differs from the one before (the running task is cancelled first, then
// a new one is queued; never run inline). `cancel()` ends it when the view leaves its window, and
// destroying the KeyedTask (with its view) cancels it too.
//
// The body makes a task for an id: a function (not a capturing lambda coroutine; see the rules in
// foundation/async/README.md) whose task holds what it touches weakly and checks it after every
// suspension, because a cancelled task still runs to its next check:
//
//     gapTask_(main, [weak = weak_from_this()](std::optional<std::uint64_t> generation) {
//         return animateGap(weak, generation);
//     })
// Main thread only; the executor must outlive it.

#include "foundation/async/executors/executor.h"
#include "foundation/async/replaceable_task.h"
#include "foundation/async/task.h"

#include <concepts>
#include <functional>
#include <optional>

namespace zelmar::ui {

template <std::equality_comparable Id> class KeyedTask {
public:
    using Body = std::function<Task<void>(Id)>;

    KeyedTask(Executor& executor, Body body, TaskPriority priority = TaskPriority::userInitiated)
        : executor_(executor), body_(std::move(body)), priority_(priority) {}
    KeyedTask(const KeyedTask&) = delete;
    KeyedTask& operator=(const KeyedTask&) = delete;

    void update(const Id& id) {
        if (task_.handle() && id_ && *id_ == id) {
            return;
        }
        id_ = id;
        task_.start(executor_, body_(id), priority_);
    }

    void cancel() {
        task_.cancel();
        id_.reset();
    }

    // The id of the task started last, unless cancelled since.
    const std::optional<Id>& id() const { return id_; }
    const TaskHandle<void>& handle() const { return task_.handle(); }

private:
    Executor& executor_;
    Body body_;
    TaskPriority priority_;
    std::optional<Id> id_;
    ReplaceableTask task_;
};

} // namespace zelmar::ui
