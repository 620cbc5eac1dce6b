#include "foundation/async/executors/pooled_executor.h"

#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/job_barrier.h"
#include "foundation/async/executors/threads_to_join.h"

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace zelmar::detail {

namespace {

// The process's worker threads, shared by every queue. A thread is started only when no idle one
// is left for a piece of work, so the threads number the most work that runs at once, not the
// queues. An idle thread waits without a timeout, so an idle program wakes none; and a thread that
// finishes its work while `kKeptIdleWorkerThreads` others already wait ends at once rather than wait
// as well, so a burst of work at start leaves no crowd of threads (each holding its stack) behind, and
// no thread wakes later only to end.
class WorkerThreads {
public:
    static WorkerThreads& shared() {
        // Never destroyed: queues may still hand work over while static objects are destroyed.
        static auto* threads = new WorkerThreads;
        return *threads;
    }

    // Runs `work` on a worker, then `then` once the worker counts as idle again (or has left), so
    // that what `then` releases finds the worker free.
    void run(std::function<void()> work, std::function<void()> then) {
        std::vector<std::thread> left;
        bool wakesIdleThread = false;
        {
            std::lock_guard lock(mutex_);
            work_.push_back({std::move(work), std::move(then)});
            left = threads_.takeEnded();
            // Every piece of work gets a thread of its own: an idle one, or a new one when all
            // are taken, so work that waits for other work never waits behind it.
            if (work_.size() > idle_) {
                // Idle from the start: until it runs, it is the thread for this work.
                ++idle_;
                threads_.start([this] { serve(); });
            } else {
                wakesIdleThread = true;
            }
        }
        // Once the lock is free: woken under it, the thread would wait for it at once, a second
        // switch for each piece of work.
        if (wakesIdleThread) {
            available_.notify_one();
        }
        joinThreads(left);
    }

    // Ends the idle threads and joins them with every thread that has left: once it returns, no
    // worker thread is starting or ending, only those still busy run on.
    void endIdleThreads() {
        std::vector<std::thread> left;
        {
            std::unique_lock lock(mutex_);
            ending_ = idle_ > work_.size() ? idle_ - work_.size() : 0;
            available_.notify_all();
            // The threads on their way out after their last work are waited for too: until they
            // have left they are neither idle nor ended.
            ended_.wait(lock, [this] { return ending_ == 0 && leaving_ == 0; });
            left = threads_.takeEnded();
        }
        joinThreads(left);
    }

private:
    struct Work {
        std::function<void()> work;
        std::function<void()> then;
    };

    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            available_.wait(lock, [this] { return !work_.empty() || ending_ > 0; });
            if (work_.empty()) {
                --ending_;
                --idle_;
                break;
            }
            --idle_;
            Work work = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            work.work();
            work.work = nullptr;
            lock.lock();
            // Decided before `then`, so once the queue counts its worker as given back, the threads
            // that stay are known.
            const bool ends = work_.empty() && idle_ >= kKeptIdleWorkerThreads;
            if (ends) {
                ++leaving_;
            } else {
                ++idle_;
            }
            lock.unlock();
            work.then();
            work.then = nullptr;
            lock.lock();
            if (ends) {
                --leaving_;
                break;
            }
        }
        // Joined by the next hand-over or by endIdleThreads, so that no thread of the process is
        // ever left to end on its own while the process exits.
        threads_.markCurrentEnded();
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::condition_variable ended_;
    std::deque<Work> work_;
    std::size_t idle_ = 0;
    // Idle threads asked to end.
    std::size_t ending_ = 0;
    // Threads that end after their last work, until they have left.
    std::size_t leaving_ = 0;
    // A thread counts as ended once it has left.
    ThreadsToJoin threads_;
};

} // namespace

void endIdleWorkerThreads() {
    WorkerThreads::shared().endIdleThreads();
}

void nameCurrentThread(const std::string& name) {
    // By the last part of a dotted label: its common prefix would leave every queue one name.
    const std::size_t dot = name.rfind('.');
    const std::string shown = dot == std::string::npos || dot + 1 == name.size() ? name : name.substr(dot + 1);
    pthread_setname_np(pthread_self(), shown.substr(0, 15).c_str());
}

PooledExecutor::PooledExecutor(std::string name, std::size_t maxThreads, QualityOfService qos,
                               DueTimerJobs dueTimerJobs)
    : name_(std::move(name)), maxThreads_(std::max<std::size_t>(maxThreads, 1)), qos_(qos),
      dueTimerJobs_(dueTimerJobs) {}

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
        // Below its bound the queue takes one more worker for the job; at the bound, a worker
        // already draining the queue takes it before it leaves.
        if (active_ >= maxThreads_) {
            return;
        }
        ++active_;
    }
    WorkerThreads::shared().run([this] { drain(); }, [this] { release(); });
}

bool PooledExecutor::runDueTimerJob(Job& job) {
    if (dueTimerJobs_ != DueTimerJobs::runWhereTheyFallDue) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        // A queue that has work or a worker goes on in its order; a stopped one drops the job.
        if (stopped_ || !jobs_.empty() || active_ > 0) {
            return false;
        }
        jobs_.push_back(std::move(job));
        ++active_;
    }
    runQueuedJobs();
    release();
    return true;
}

void PooledExecutor::stop() {
    std::deque<Job> dropped;
    {
        std::unique_lock lock(mutex_);
        stopped_ = true;
        dropped.swap(jobs_);
        finished_.wait(lock, [this] { return active_ == 0 && releasing_ == 0; });
    }
}

void PooledExecutor::finishQueuedJobsAndStop() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return jobs_.empty() && active_ == 0 && releasing_ == 0; });
    stopped_ = true;
}

bool PooledExecutor::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void PooledExecutor::drain() {
    nameCurrentThread(name_);
    runQueuedJobs();
}

void PooledExecutor::runQueuedJobs() {
    CurrentExecutor::Scope scope(this);
    std::unique_lock lock(mutex_);
    while (!stopped_ && !jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        runJob(job, *this);
        job = nullptr;
        lock.lock();
    }
    // Leaving is decided with the queue empty, under the lock, so a job posted later takes a new
    // worker; the queue stays alive until the worker has been given back.
    --active_;
    ++releasing_;
}

void PooledExecutor::release() {
    std::lock_guard lock(mutex_);
    --releasing_;
    // The last thing done with the queue: once stop sees no worker, the queue may be destroyed.
    finished_.notify_all();
}

} // namespace zelmar::detail
