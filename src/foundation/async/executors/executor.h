#pragma once

// Executor: somewhere work runs. Contract for every implementation:
// - `post` never runs the job inline, not even when called from the executor itself; the job runs
//   in a later turn. Jobs posted from one thread run in the order they were posted (FIFO).
// - `isCurrent` is true while a job of this executor runs on the calling thread.
// - Posting to an executor that has stopped drops the job (its destructor still runs).
// - Every job runs inside the barrier of job_barrier.h: an exception it lets escape is reported as
//   a fault naming the job and ends only that job.
// - Implementations record themselves in CurrentExecutor around each job; tasks use that to come
//   back to the executor they awaited on. An executor must outlive the tasks and timers aimed at it.
// - `turnShare` is the share of each of its turns that work which can wait may take (turn_share.h);
//   none by default, and none on executors whose turns are not real time (the manual one of tests).
// - `runDueTimerJob` is offered a timer's job by the thread of a real clock that woke for it: an
//   executor that runs it there and then, as one of its own jobs, answers true, so that the timer
//   wakes one thread instead of that one and then its own. By default it answers false and the
//   clock posts the job.

#include <functional>
#include <string>

namespace zelmar {

using Job = std::function<void()>;

class TurnShare;

class Executor {
public:
    virtual ~Executor() = default;
    virtual void post(Job job) = 0;
    virtual bool isCurrent() const = 0;
    virtual const std::string& name() const = 0;
    virtual TurnShare* turnShare() { return nullptr; }
    virtual bool runDueTimerJob(Job& job) {
        (void)job;
        return false;
    }
};

// The one main thread of the process: models, stores and views live on it. The application runs it
// on Qt's event loop; tests run it on a ManualExecutor.
class MainExecutor : public Executor {};

} // namespace zelmar
