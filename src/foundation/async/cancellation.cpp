/*
 * Cancelling sets a flag in a shared TaskContext and calls its handlers, while running code asks
 * for that flag through the context of the current thread. The mutex orders registering against
 * cancelling, so a handler is either stored before the flag turns or called on the spot. Handlers
 * run with the mutex released, so they may use the same context.
 */
#include "foundation/async/cancellation.h"

#include <algorithm>

namespace zelmar {

const char* CancellationError::what() const noexcept {
    return "The operation was cancelled.";
}

bool isCancellation(const std::exception_ptr& error) {
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

void checkCancellation() {
    if (currentTaskIsCancelled()) {
        throw CancellationError();
    }
}

bool currentTaskIsCancelled() {
    const auto context = detail::currentTaskContext();
    return context != nullptr && context->isCancelled();
}

namespace detail {

void TaskContext::cancel() {
    std::vector<std::pair<HandlerId, std::function<void()>>> handlers;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_.exchange(true, std::memory_order_acq_rel)) {
            return;
        }
        handlers.swap(handlers_);
    }
    for (auto& [id, handler] : handlers) {
        handler();
    }
}

TaskContext::HandlerId TaskContext::addCancellationHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock: otherwise cancel() could swap the list out between the check and
        // the insertion, and the handler would be stored but never run.
        if (!isCancelled()) {
            const HandlerId id = nextId_++;
            handlers_.emplace_back(id, std::move(handler));
            return id;
        }
    }
    handler();
    return 0;
}

void TaskContext::removeCancellationHandler(HandlerId id) {
    // Declared before the lock, so it is destroyed after unlocking: destroying what the handler
    // captured may lead back into this context.
    std::function<void()> removed;
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(handlers_.begin(), handlers_.end(), [id](const auto& entry) { return entry.first == id; });
    if (found != handlers_.end()) {
        removed = std::move(found->second);
        handlers_.erase(found);
    }
}

CancellationRegistration::CancellationRegistration(std::function<void()> handler) : context_(currentTaskContext()) {
    if (context_ != nullptr) {
        id_ = context_->addCancellationHandler(std::move(handler));
    }
}

CancellationRegistration::~CancellationRegistration() {
    // Id 0 means the handler already ran during registration; stored handlers count from 1.
    if (context_ != nullptr && id_ != 0) {
        context_->removeCancellationHandler(id_);
    }
}

} // namespace detail
} // namespace zelmar
