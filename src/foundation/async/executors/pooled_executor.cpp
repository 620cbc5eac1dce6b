#include "foundation/async/executors/pooled_executor.h"

#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/job_barrier.h"

#include <pthread.h>

#include <algorithm>

namespace zelmar::detail {

void nameCurrentThread(const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

PooledExecutor::PooledExecutor(std::string name, std::size_t maxThreads, QualityOfService qos)
    : name_(std::move(name)), maxThreads_(std::max<std::size_t>(maxThreads, 1)), qos_(qos) {}

PooledExecutor::~PooledExecutor() {
    stop();
}

bool PooledExecutor::isCurrent() const {
    return CurrentExecutor::get() == this;
}

void PooledExecutor::post(Job job) {
    {
        std::unique_lock lock(mutex_);
        if (stopped_) {
            lock.unlock();
            return;
        }
        jobs_.push_back(std::move(job));
        if (idle_ == 0 && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { work(); });
            return;
        }
    }
    available_.notify_one();
}

void PooledExecutor::stop() {
    std::deque<Job> dropped;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped.swap(jobs_);
        threads.swap(threads_);
    }
    available_.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

bool PooledExecutor::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void PooledExecutor::work() {
    nameCurrentThread(name_);
    CurrentExecutor::Scope scope(this);
    std::unique_lock lock(mutex_);
    while (true) {
        ++idle_;
        available_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
        --idle_;
        if (stopped_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        runJob(job, *this);
        job = nullptr;
        lock.lock();
    }
}

} // namespace zelmar::detail
