#pragma once

// QtMainExecutor: the main executor of the application, on Qt's event loop.
//
// - Construct it on the Qt main thread once the application object exists; it claims that thread
//   as the main thread (ZELMAR_ASSERT_MAIN). Destroy it on the same thread, before the application.
// - `post` is safe from any thread. Each job becomes one posted event, so jobs run in post order,
//   one per turn of the event loop, never inline. Like all posted events they are also delivered
//   inside nested loops (modal dialogs, menus).
// - `isCurrent` is true while one of its jobs runs.
// - The turn share it offers (TurnShare) is the default one, 15 ms of each turn of the loop for
//   the work that can wait, measured over the turn ends of `turns`, which must outlive it.
// - Destroying it drops the jobs not yet run (their captured state is destroyed) and every later
//   post.
// QtMainLoop: Qt's event loop on the main thread as a loop that waits for descriptors, so that the
// clock's timers for the main executor wake the main thread alone.

#include "foundation/async/clocks/system_clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/turn_share.h"

#include <functional>

#include <memory>
#include <mutex>
#include <string>

class QObject;

namespace zelmar::platform::qt {

class QtMainExecutor final : public MainExecutor {
public:
    explicit QtMainExecutor(TurnEndSource& turns);
    ~QtMainExecutor() override;
    QtMainExecutor(const QtMainExecutor&) = delete;
    QtMainExecutor& operator=(const QtMainExecutor&) = delete;

    void post(Job job) override;
    bool isCurrent() const override;
    const std::string& name() const override { return name_; }
    // What is posted during a turn of Qt's loop runs in its next turn.
    TurnShare* turnShare() override { return &turnShare_; }

private:
    std::string name_ = "main";
    TurnShare turnShare_;
    std::mutex mutex_;
    QObject* receiver_;
};

class QtMainLoop final : public SystemClock::Loop {
public:
    explicit QtMainLoop(QtMainExecutor& executor) : executor_(executor) {}

    Executor& executor() override { return executor_; }
    // A socket notifier of the main thread; inside nested loops too.
    std::function<void()> watch(int descriptor, std::function<void()> ready) override;

private:
    QtMainExecutor& executor_;
};

} // namespace zelmar::platform::qt
