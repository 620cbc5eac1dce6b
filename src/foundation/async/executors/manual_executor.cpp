/*
 * Queues jobs under a mutex and runs them on whichever thread calls runOne, each inside a
 * CurrentExecutor scope and the job barrier. The lock is never held while a job runs, so a job can
 * post to its own executor.
 */
#include "foundation/async/executors/manual_executor.h"

#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/job_barrier.h"
#include "foundation/async/executors/main_thread.h"

#include <utility>

namespace zelmar {

ManualExecutor::ManualExecutor(std::string name) : name_(std::move(name)) {
    setMainThread();
}

ManualExecutor::~ManualExecutor() {
    // Jobs may own state whose destructor posts again; destroy them outside the lock, and drop
    // what they post.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // The swapped-out jobs are destroyed when this body ends, before the members are, so a
        // post from their destructors still finds a live mutex and stopped_ set.
        dropped.swap(jobs_);
    }
}

void ManualExecutor::post(Job job) {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        lock.unlock();
        return;
    }
    jobs_.push_back(std::move(job));
}

bool ManualExecutor::isCurrent() const {
    return CurrentExecutor::get() == this;
}

bool ManualExecutor::runOne() {
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty())
            return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    CurrentExecutor::Scope scope(this);
    runJob(job, *this);
    return true;
}

std::size_t ManualExecutor::runUntilIdle(std::size_t limit) {
    std::size_t ran = 0;
    // The limit is tested first, so no job is taken beyond it: with three queued and a limit of 2,
    // two run and one stays.
    while (ran < limit && runOne())
        ++ran;
    return ran;
}

std::size_t ManualExecutor::pendingCount() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

} // namespace zelmar
