#pragma once

// HeldExecutor: an executor that keeps its jobs until the test runs them, from any thread: for
// helpers that start late, or never.

#include <mutex>
#include <string>
#include <vector>

#include "foundation/async/executors/executor.h"

namespace zelmar::test_support {

class HeldExecutor final : public Executor {
public:
    void post(Job job) override {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    bool isCurrent() const override { return false; }
    const std::string& name() const override { return name_; }
    std::size_t runAll() {
        std::vector<Job> jobs;
        {
            const std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
        }
        for (Job& job : jobs) {
            job();
        }
        return jobs.size();
    }

private:
    std::string name_ = "held";
    std::mutex mutex_;
    std::vector<Job> jobs_;
};

} // namespace zelmar::test_support
