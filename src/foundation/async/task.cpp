#include "foundation/async/task.h"

namespace zelmar::detail {

std::coroutine_handle<> TaskPromiseBase::continueAwaiter() noexcept {
    if (awaiterExecutor_ == nullptr || CurrentExecutor::get() == awaiterExecutor_) {
        return awaiter_;
    }
    // Nothing of this frame may be touched once the awaiter is queued: it may already run
    // elsewhere and destroy this frame.
    Resumption::ofCurrentOn(awaiter_, *awaiterExecutor_).post();
    return std::noop_coroutine();
}

} // namespace zelmar::detail
