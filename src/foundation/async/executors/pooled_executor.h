#pragma once

// PooledExecutor: what SerialQueue and ConcurrentQueue share, a FIFO of jobs served by at most
// `maxThreads` threads, started as work arrives. Jobs start in the order they were posted; with
// one thread they also run one at a time. `stop()` (also run by the destructor) lets running jobs
// finish, drops the queued ones and joins the threads; later posts are dropped too. Dropped jobs
// are destroyed outside the lock, so what they own may post again. Do not stop or destroy a queue
// from one of its own jobs.

#include "foundation/async/executors/executor.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelmar {

// Quality of service of a thread or queue. Recorded; every thread runs at the default priority.
enum class QualityOfService { userInteractive, userInitiated, standard, utility, background };

namespace detail {

// Names the calling thread; Linux keeps the first 15 bytes.
void nameCurrentThread(const std::string& name);

class PooledExecutor : public Executor {
public:
    ~PooledExecutor() override;
    PooledExecutor(const PooledExecutor&) = delete;
    PooledExecutor& operator=(const PooledExecutor&) = delete;

    void post(Job job) override;
    bool isCurrent() const override;
    const std::string& name() const override { return name_; }
    QualityOfService qualityOfService() const { return qos_; }

    void stop();
    bool isStopped() const;

protected:
    PooledExecutor(std::string name, std::size_t maxThreads, QualityOfService qos);
    std::size_t maxThreads() const { return maxThreads_; }

private:
    void work();

    std::string name_;
    std::size_t maxThreads_;
    QualityOfService qos_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopped_ = false;
};

} // namespace detail
} // namespace zelmar
