#pragma once

// TaskGroup<T>: "run these and wait for all of them", inside a task.
//
//     TaskGroup<Icon> group;
//     for (auto& request : requests) group.add(loadIcon(request));
//     std::vector<Icon> icons = co_await group.waitForAll();
//
// - Each child is spawned on the group's executor (by default the one running the creating task),
//   so children start in later turns and run concurrently with each other.
// - Cancelling the task that created the group cancels every child, including children added
//   afterwards. `cancelAll()` does the same on demand.
// - `waitForAll()` collects the results in the order the children were added. When a child
//   throws, the others are cancelled and awaited, then the first error (in that order) is
//   rethrown.
// - Await `waitForAll()` before the group goes away. A group destroyed earlier cancels the
//   children it still has; they then run on, detached, until they notice.

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/current_executor.h"
#include "foundation/async/source_location.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace zelmar {

namespace detail {

template <typename T> class GroupChildren {
public:
    void add(TaskHandle<T> child) {
        bool cancelled = false;
        {
            std::lock_guard lock(mutex_);
            children_.push_back(child);
            cancelled = cancelled_;
        }
        if (cancelled) {
            child.cancel();
        }
    }

    void cancelAll() {
        std::vector<TaskHandle<T>> children;
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
            children = children_;
        }
        for (const auto& child : children) {
            child.cancel();
        }
    }

    // The children added since the last call. They stay in the group, so cancelling reaches
    // them while they are awaited.
    std::vector<TaskHandle<T>> takeUnawaited() {
        std::lock_guard lock(mutex_);
        std::vector<TaskHandle<T>> unawaited(children_.begin() + static_cast<std::ptrdiff_t>(awaited_),
                                             children_.end());
        awaited_ = children_.size();
        return unawaited;
    }

private:
    std::mutex mutex_;
    bool cancelled_ = false;
    std::vector<TaskHandle<T>> children_;
    std::size_t awaited_ = 0;
};

template <typename T> using GroupResult = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;

template <typename T>
Task<GroupResult<T>> awaitChildren(std::vector<TaskHandle<T>> children, std::shared_ptr<GroupChildren<T>> group) {
    std::conditional_t<std::is_void_v<T>, bool, std::vector<T>> results{};
    std::exception_ptr firstError;
    for (const auto& child : children) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await child;
            } else if (firstError) {
                co_await child;
            } else {
                results.push_back(co_await child);
            }
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
                group->cancelAll();
            }
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return results;
    }
}

} // namespace detail

template <typename T = void> class TaskGroup {
public:
    TaskGroup() : TaskGroup(*CurrentExecutor::get()) {}
    explicit TaskGroup(Executor& executor)
        : executor_(executor), children_(std::make_shared<detail::GroupChildren<T>>()),
          parentCancellation_([weak = std::weak_ptr(children_)] {
              if (auto children = weak.lock()) {
                  children->cancelAll();
              }
          }) {}
    ~TaskGroup() { children_->cancelAll(); }
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void add(Task<T> child, TaskPriority priority = TaskPriority::medium,
             SourceLocation origin = SourceLocation::current()) {
        children_->add(spawn(executor_, std::move(child), priority, origin));
    }
    void cancelAll() { children_->cancelAll(); }

    // Waits for every child added so far; a group can be filled and awaited again afterwards.
    Task<detail::GroupResult<T>> waitForAll() {
        return detail::awaitChildren<T>(children_->takeUnawaited(), children_);
    }

private:
    Executor& executor_;
    std::shared_ptr<detail::GroupChildren<T>> children_;
    detail::CancellationRegistration parentCancellation_;
};

} // namespace zelmar
