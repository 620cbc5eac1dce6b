/*
 * Counts locale notices and lets one spawned task work the count down, awaiting each change before
 * taking the next. The subscription and the task hold the shared state weakly, so neither keeps it
 * alive.
 */
#include "central/parts/locale_change_handling.h"

#include <utility>

namespace zelmar {

LocaleChangeHandling::LocaleChangeHandling(Executor& executor, Subscribe subscribe)
    : subscribe_(std::move(subscribe)), state_(std::make_shared<State>(State{executor, {}, 0, std::nullopt})) {}

LocaleChangeHandling::~LocaleChangeHandling() {
    stop();
}

void LocaleChangeHandling::start(std::function<Task<void>()> handleChange) {
    if (!subscribe_) {
        return;
    }
    state_->handleChange = std::move(handleChange);
    changes_ = subscribe_([weak = std::weak_ptr<State>(state_)] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) {
            return;
        }
        ++state->pending;
        // A running task picks up the raised count itself: two notices during one run lead to two
        // more runs.
        if (!state->task) {
            state->task = spawn(state->executor, handlePending(weak));
        }
    });
}

void LocaleChangeHandling::stop() {
    changes_.disconnect();
    if (state_->task) {
        state_->task->cancel();
    }
}

Task<void> LocaleChangeHandling::handlePending(std::weak_ptr<State> weak) {
    while (true) {
        std::shared_ptr<State> state = weak.lock();
        if (!state || state->pending == 0) {
            if (state) {
                // Clearing the handle lets the next notice spawn a new task.
                state->task.reset();
            }
            co_return;
        }
        --state->pending;
        Task<void> change = state->handleChange();
        // Released before the wait, so a long change does not keep the state alive after its owner
        // is gone.
        state.reset();
        co_await std::move(change);
    }
}

} // namespace zelmar
