#pragma once

// WaitingExecutor: a main executor whose jobs the test thread runs while it waits for work done
// by real processes and threads: `runUntil` runs jobs as they come until a condition holds (or a
// generous limit passes), `drain` runs what is queued now.

#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/job_barrier.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace zelmar::test_support {

class WaitingExecutor final : public MainExecutor {
public:
    void post(Job job) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }
    bool isCurrent() const override { return CurrentExecutor::get() == this; }
    const std::string& name() const override { return name_; }

    // False when `done` did not hold within `limit`.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (!runNext(deadline)) {
                return false;
            }
        }
        return true;
    }
    void drain() {
        while (runNext(std::chrono::steady_clock::now())) {
        }
    }

private:
    bool runNext(std::chrono::steady_clock::time_point deadline) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!ready_.wait_until(lock, deadline, [this] { return !jobs_.empty(); })) {
                return false;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        CurrentExecutor::Scope scope(this);
        runJob(job, *this);
        return true;
    }

    std::string name_ = "main";
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
};

} // namespace zelmar::test_support
