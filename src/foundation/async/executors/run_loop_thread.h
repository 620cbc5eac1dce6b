#pragma once

// RunLoopThread: a dedicated thread with its own RunLoop, for work that must live on one thread
// with a loop (event taps, Accessibility observers). Other threads reach it through the loop's
// lock-guarded queue: `post` / `runLoop()->perform(...)`, in order, from any thread, also before
// the thread has started running.
//
// - Without a body, the thread runs its loop in the default mode (kept alive by a source of its
//   own) until `stop()`. With a body, the thread runs `body(loop)` and ends when it returns; the
//   body decides when to run the loop, as a thread entry of the platform would.
// - `stop()` (also run by the destructor) invalidates the loop, so every run returns, and joins the
//   thread. When the thread ends, for either reason, queued blocks are dropped and later posts too.
//   Do not stop a RunLoopThread from its own thread.
// - The quality of service is recorded; the thread runs at the default priority.

#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/pooled_executor.h"
#include "foundation/async/executors/run_loop.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zelmar {

class RunLoopThread final : public Executor {
public:
    using Body = std::function<void(RunLoop& loop)>;

    explicit RunLoopThread(std::string name, QualityOfService qos = QualityOfService::userInteractive);
    RunLoopThread(std::string name, Body body, QualityOfService qos = QualityOfService::userInteractive);
    ~RunLoopThread() override;
    RunLoopThread(const RunLoopThread&) = delete;
    RunLoopThread& operator=(const RunLoopThread&) = delete;

    void post(Job job) override { loop_->post(std::move(job)); }
    bool isCurrent() const override { return loop_->isCurrent(); }
    const std::string& name() const override { return loop_->name(); }
    QualityOfService qualityOfService() const { return qos_; }

    const std::shared_ptr<RunLoop>& runLoop() const { return loop_; }

    void stop();

private:
    static void runUntilInvalidated(RunLoop& loop);

    std::shared_ptr<RunLoop> loop_;
    QualityOfService qos_;
    std::thread thread_;
};

} // namespace zelmar
