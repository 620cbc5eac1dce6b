#pragma once

// ManualExecutor: a main executor that runs only when a test drives it. Jobs queue in post order;
// `runOne` runs the oldest, `runUntilIdle` runs until the queue stays empty (jobs posted by running
// jobs run too, after those already queued). Nothing runs by itself, so tests decide exactly which
// turns happen. The thread that constructs it is claimed as the main thread; drive it from that
// thread. `post` is safe from any thread. Destroying it drops the queued jobs, and jobs posted while
// those are destroyed.

#include "foundation/async/executors/executor.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace zelmar {

class ManualExecutor final : public MainExecutor {
public:
    explicit ManualExecutor(std::string name = "main");
    ~ManualExecutor() override;
    ManualExecutor(const ManualExecutor&) = delete;
    ManualExecutor& operator=(const ManualExecutor&) = delete;

    void post(Job job) override;
    bool isCurrent() const override;
    const std::string& name() const override { return name_; }

    // Runs the oldest queued job; false when there was none.
    bool runOne();
    // Runs jobs until none is queued; returns how many ran. Stops after `limit` jobs so a job
    // that keeps re-posting itself cannot hang a test.
    std::size_t runUntilIdle(std::size_t limit = 1'000'000);
    std::size_t pendingCount() const;
    bool isIdle() const { return pendingCount() == 0; }

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
    bool stopped_ = false;
};

} // namespace zelmar
