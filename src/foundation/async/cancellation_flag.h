#pragma once

// CancellationFlag: a flag shared between a task's cancellation handler, which may run on any
// thread, and work queued elsewhere that looks at it at fixed points. It only ever turns from
// false to true; every read and write takes its own lock.

#include <memory>
#include <mutex>

namespace zelmar {

class CancellationFlag {
public:
    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    bool isCancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
};

} // namespace zelmar
