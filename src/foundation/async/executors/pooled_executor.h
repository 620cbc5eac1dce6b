#pragma once

// PooledExecutor: what SerialQueue and ConcurrentQueue share, a FIFO of jobs served by at most
// `maxThreads` workers at once. Workers are threads the process's queues share: a queue takes one
// as work arrives and gives it back once it has no job left, so threads number the most work that
// ran at once, not the queues, and idle threads wait without waking. Every worker thread is joined,
// never detached: a thread that ends is joined at the next hand-over of work, or by
// `endIdleWorkerThreads`. Jobs start in the order they
// were posted; with one worker they also run one at a time. `stop()` (also run by the destructor)
// lets running jobs finish, drops the queued ones and waits until no worker serves the queue; later
// posts are dropped too. Dropped jobs are destroyed outside the lock, so what they own may post
// again. Do not stop or destroy a queue from one of its own jobs.
// A queue made with `DueTimerJobs::runWhereTheyFallDue` runs the job of a timer aimed at it on the
// clock's thread that woke for it, when no worker serves the queue and no job waits in it (and the
// jobs posted meanwhile after it, there too): for short periodic work, whose tick then wakes one
// thread. That thread is held while the jobs run; work that may take long keeps the default.

#include "foundation/async/executors/executor.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace zelmar {

// Quality of service of a thread or queue. Recorded; every thread runs at the default priority.
enum class QualityOfService { userInteractive, userInitiated, standard, utility, background };

// Where the jobs of timers aimed at a queue run: posted to it like any job, or on the thread that
// woke for them.
enum class DueTimerJobs { posted, runWhereTheyFallDue };

namespace detail {

// The shared worker threads that wait for work once a burst of it is over; the others end. Enough
// for work that arrives one piece at a time, and for a piece that waits for another.
inline constexpr std::size_t kKeptIdleWorkerThreads = 2;

// Names the calling thread, by the last part of a dotted label ("co.orvento.Zelmar.outside-calls"
// names it "outside-calls"); Linux keeps the first 15 bytes.
void nameCurrentThread(const std::string& name);

// Ends the shared worker threads that wait for work and joins every one that has ended, so that
// none is still ending when the process exits (a leak check that stops the world while a thread
// ends fails). Threads still running a job run on; later work starts threads again. The program
// calls it once its queues have stopped, before it returns from main.
void endIdleWorkerThreads();

class PooledExecutor : public Executor {
public:
    ~PooledExecutor() override;
    PooledExecutor(const PooledExecutor&) = delete;
    PooledExecutor& operator=(const PooledExecutor&) = delete;

    void post(Job job) override;
    bool isCurrent() const override;
    const std::string& name() const override { return name_; }
    bool runDueTimerJob(Job& job) override;
    QualityOfService qualityOfService() const { return qos_; }

    void stop();
    // Like `stop`, but the jobs already queued run first: for work that must not be lost at the end
    // of a run, such as removing temporary files. Jobs posted while they run are run too.
    void finishQueuedJobsAndStop();
    bool isStopped() const;

protected:
    PooledExecutor(std::string name, std::size_t maxThreads, QualityOfService qos,
                   DueTimerJobs dueTimerJobs = DueTimerJobs::posted);
    std::size_t maxThreads() const { return maxThreads_; }

private:
    // Runs the queue's jobs on a shared worker until none is left.
    void drain();
    // Runs the queue's jobs on the calling thread until none is left.
    void runQueuedJobs();
    // Once the worker that drained the queue is free again.
    void release();

    std::string name_;
    std::size_t maxThreads_;
    QualityOfService qos_;
    DueTimerJobs dueTimerJobs_;
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<Job> jobs_;
    // The workers that serve the queue now.
    std::size_t active_ = 0;
    // Workers that left the queue and are still being given back.
    std::size_t releasing_ = 0;
    bool stopped_ = false;
};

} // namespace detail
} // namespace zelmar
