#include "foundation/async/spawn.h"

namespace zelmar::detail {

bool SpawnStateBase::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool SpawnStateBase::addAwaiter(Resumption awaiter) {
    std::lock_guard lock(mutex_);
    if (finished_) {
        return false;
    }
    awaiters_.push_back(std::move(awaiter));
    return true;
}

void startRoot(Executor& executor, RootTask root, std::shared_ptr<TaskContext> context) {
    auto owner = std::make_shared<TaskFrameOwner>(root.handle, std::move(context));
    root.handle.promise().owner = owner.get();
    Resumption(std::move(owner), root.handle, &executor).post();
}

} // namespace zelmar::detail
