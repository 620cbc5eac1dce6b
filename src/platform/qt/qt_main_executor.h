#pragma once

// QtMainExecutor: the main executor of the application, on Qt's event loop.
//
// - Construct it on the Qt main thread once the application object exists; it claims that thread
//   as the main thread (ZELMAR_ASSERT_MAIN). Destroy it on the same thread, before the application.
// - `post` is safe from any thread. Each job becomes one posted event, so jobs run in post order,
//   one per turn of the event loop, never inline. Like all posted events they are also delivered
//   inside nested loops (modal dialogs, menus).
// - `isCurrent` is true while one of its jobs runs.
// - Destroying it drops the jobs not yet run (their captured state is destroyed) and every later
//   post.

#include "foundation/async/executors/executor.h"

#include <memory>
#include <mutex>
#include <string>

class QObject;

namespace zelmar::platform::qt {

class QtMainExecutor final : public MainExecutor {
public:
    QtMainExecutor();
    ~QtMainExecutor() override;
    QtMainExecutor(const QtMainExecutor&) = delete;
    QtMainExecutor& operator=(const QtMainExecutor&) = delete;

    void post(Job job) override;
    bool isCurrent() const override;
    const std::string& name() const override { return name_; }

private:
    std::string name_ = "main";
    std::mutex mutex_;
    QObject* receiver_;
};

} // namespace zelmar::platform::qt
