/*
 * Holds the untemplated side of spawning: awaiters register or are refused under the mutex that
 * guards finishing, unobserved failures become fault reports, and a root coroutine's first step is
 * queued.
 */
#include "foundation/async/spawn.h"

#include "foundation/async/async_fault.h"
#include "foundation/async/executors/job_barrier.h"

#include <string_view>

namespace zelmar::detail {

bool SpawnStateBase::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool SpawnStateBase::addAwaiter(Resumption awaiter) {
    std::lock_guard lock(mutex_);
    // Checked under the lock `finish` takes, so an awaiter is either woken by it or refused here
    // and resumes at once.
    if (finished_) {
        return false;
    }
    awaiters_.push_back(std::move(awaiter));
    return true;
}

void SpawnStateBase::reportUnobserved(const std::exception_ptr& error) const noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const CancellationError&) {
            return;
        } catch (...) {
            const std::string_view file = origin_.file_name();
            // Without a slash, `npos + 1` wraps to 0 and keeps the whole name.
            const std::string_view fileName = file.substr(file.rfind('/') + 1);
            reportAsyncFault("Task spawned in " + std::string(origin_.function_name()) + " (" + std::string(fileName) +
                             ":" + std::to_string(origin_.line()) +
                             ") ended by an exception nobody awaited: " + describeCurrentException());
        }
    } catch (...) {
    }
}

void startRoot(Executor& executor, RootTask root, std::shared_ptr<TaskContext> context) {
    auto owner = std::make_shared<TaskFrameOwner>(root.handle, std::move(context));
    // Set before posting, as the frame may run at once elsewhere and its final suspend
    // dereferences this.
    root.handle.promise().owner = owner.get();
    Resumption(std::move(owner), root.handle, &executor).post();
}

} // namespace zelmar::detail
