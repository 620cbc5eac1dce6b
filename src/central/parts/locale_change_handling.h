#pragma once

// LocaleChangeHandling: follows the system's notices that the current locale changed and runs the
// central model's work for each one.
// - Changes are handled one at a time, in order, by one task; a notice that arrives while a change
//   is handled waits for it, and every notice gets its own run.
// - Nothing is observed without a subscription function, and nothing runs before `start`.
// - `stop` ends the subscription and cancels the running task. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/observation/signal.h"

namespace zelmar {

class LocaleChangeHandling {
public:
    using Subscribe = std::function<Connection(std::function<void()>)>;

    LocaleChangeHandling(Executor& executor, Subscribe subscribe);
    ~LocaleChangeHandling();
    LocaleChangeHandling(const LocaleChangeHandling&) = delete;
    LocaleChangeHandling& operator=(const LocaleChangeHandling&) = delete;

    // Subscribes; each change then runs `handleChange` to its end before the next one starts.
    void start(std::function<Task<void>()> handleChange);
    void stop();
    std::optional<TaskHandle<void>> task() const { return state_->task; }

private:
    struct State {
        Executor& executor;
        std::function<Task<void>()> handleChange;
        int pending = 0;
        std::optional<TaskHandle<void>> task;
    };
    static Task<void> handlePending(std::weak_ptr<State> weak);

    Subscribe subscribe_;
    Connection changes_;
    std::shared_ptr<State> state_;
};

} // namespace zelmar
