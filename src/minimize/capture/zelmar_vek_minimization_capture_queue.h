#pragma once

// ZelmarVekMinimizationCaptureQueue: every picture of another application's window goes through
// one queue, which runs at most `maximumConcurrent` (4) works at once, in arrival order, and
// answers each caller within `timeout` (3 s) of its asking, with no value when the work was late.
//
// - A work that misses its deadline keeps its slot until it returns, so no more than four ever
//   run, late ones included. When a capture waits while every slot is held by late work, that is
//   logged once, and again only after a late work returned.
// - A caller is resumed exactly once: by its work, by its deadline or by `cancelAll`. A caller
//   whose task is cancelled while it waits is not resumed early.
// - Destroying the queue answers its waiting callers with no value, without log lines; works
//   still running finish on their own and their values are dropped.
// Main thread only: `main` is the executor the queue's tasks run on, `clock` its continuous clock.
// Both outlive the queue.

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/logging/loggers.h"
#include "foundation/uuid.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

template <typename T>
class ZelmarVekMinimizationCaptureQueue final
    : public std::enable_shared_from_this<ZelmarVekMinimizationCaptureQueue<T>> {
public:
    using Operation = std::function<Task<std::optional<T>>()>;

    static constexpr std::size_t kMaximumConcurrent = 4;
    static constexpr Duration kTimeout = std::chrono::seconds(3);

    static std::shared_ptr<ZelmarVekMinimizationCaptureQueue> create(Executor& main, Clock& clock) {
        return std::shared_ptr<ZelmarVekMinimizationCaptureQueue>(new ZelmarVekMinimizationCaptureQueue(main, clock));
    }

    ~ZelmarVekMinimizationCaptureQueue() {
        auto jobs = std::move(jobs_);
        for (auto& [id, job] : jobs) {
            job.task.cancel();
            job.deadline.cancel();
            job.continuation.resume(std::nullopt);
        }
    }

    ZelmarVekMinimizationCaptureQueue(const ZelmarVekMinimizationCaptureQueue&) = delete;
    ZelmarVekMinimizationCaptureQueue& operator=(const ZelmarVekMinimizationCaptureQueue&) = delete;

    // Enqueues one capture and answers what its work answered, or no value at its deadline.
    Task<std::optional<T>> capture(std::string context, Operation operation, std::function<void()> onTimeout) {
        return captureIn(this->weak_from_this(), std::move(context), std::move(operation), std::move(onTimeout));
    }

    // Finishes every job without a value; works still running keep their slots until they return.
    void cancelAll() {
        queue_.clear();
        std::vector<Uuid> ids;
        for (const auto& [id, job] : jobs_) {
            ids.push_back(id);
        }
        for (const auto& id : ids) {
            const auto found = jobs_.find(id);
            if (found == jobs_.end()) {
                continue;
            }
            Loggers::windows.info("Minimized-window capture cancelled, %{public}s", describe(id, found->second.work));
            finish(id, std::nullopt);
        }
    }

    std::size_t activeCount() const { return activeCount_; }
    std::size_t queuedCount() const { return queue_.size(); }

private:
    // What a job's work task keeps of it: never the caller's continuation.
    struct Work {
        std::string context;
        ContinuousInstant enqueuedAt;
        std::optional<ContinuousInstant> admittedAt;
        std::optional<ContinuousInstant> startedAt;
        Operation operation;
    };
    struct Job {
        Work work;
        std::function<void()> onTimeout;
        Continuation<std::optional<T>> continuation;
        TaskHandle<void> task;
        TaskHandle<void> deadline;
    };

    ZelmarVekMinimizationCaptureQueue(Executor& main, Clock& clock) : main_(main), clock_(clock) {}

    ContinuousInstant now() const { return clock_.continuousNow(); }

    static Task<std::optional<T>> captureIn(std::weak_ptr<ZelmarVekMinimizationCaptureQueue> weak, std::string context,
                                            Operation operation, std::function<void()> onTimeout) {
        if (currentTaskIsCancelled()) {
            co_return std::nullopt;
        }
        const auto enqueue = [&weak, &context, &operation, &onTimeout](Continuation<std::optional<T>> continuation) {
            if (auto self = weak.lock()) {
                self->enqueue(std::move(context), std::move(operation), std::move(onTimeout), std::move(continuation));
            } else {
                continuation.resume(std::nullopt);
            }
        };
        co_return co_await withCheckedContinuation<std::optional<T>>(enqueue);
    }

    void enqueue(std::string context, Operation operation, std::function<void()> onTimeout,
                 Continuation<std::optional<T>> continuation) {
        const Uuid id = Uuid::random();
        const ContinuousInstant enqueuedAt = now();
        const ContinuousInstant deadline = enqueuedAt + kTimeout;
        jobs_.emplace(id, Job{context,
                              enqueuedAt,
                              std::nullopt,
                              std::nullopt,
                              std::move(operation),
                              std::move(onTimeout),
                              std::move(continuation),
                              {},
                              {}});
        queue_.push_back(id);
        auto deadlineTask =
            spawn(main_, awaitDeadline(this->weak_from_this(), id, std::move(context), deadline, &clock_));
        if (const auto found = jobs_.find(id); found != jobs_.end()) {
            found->second.deadline = std::move(deadlineTask);
        }
        admit();
    }

    void admit() {
        while (active_.size() < kMaximumConcurrent && !queue_.empty()) {
            const Uuid id = queue_.front();
            queue_.pop_front();
            const auto found = jobs_.find(id);
            if (found == jobs_.end()) {
                continue;
            }
            active_.insert(id);
            activeCount_ = active_.size();
            Job& job = found->second;
            job.work.admittedAt = now();
            job.task = spawn(main_, runJob(this->weak_from_this(), id, job.work));
        }
        reportSlotsHeldByLateWork();
    }

    static Task<void> runJob(std::weak_ptr<ZelmarVekMinimizationCaptureQueue> weak, Uuid id, Work work) {
        if (auto self = weak.lock()) {
            work.startedAt = self->now();
            if (const auto found = self->jobs_.find(id); found != self->jobs_.end()) {
                found->second.work.startedAt = work.startedAt;
                Loggers::windows.debug("Minimized-window capture started, %{public}s",
                                       self->describe(id, found->second.work));
            }
        }
        std::optional<T> value;
        try {
            value = co_await work.operation();
        } catch (...) {
            // A work that fails, or ends cancelled by its deadline, answers no value.
        }
        if (auto self = weak.lock()) {
            self->complete(id, work, std::move(value));
        }
    }

    void complete(const Uuid& id, const Work& work, std::optional<T> value) {
        const bool stillWaiting = jobs_.contains(id);
        active_.erase(id);
        activeCount_ = active_.size();
        if (!stillWaiting) {
            lateWorkReported_ = false;
            Loggers::windows.log("Minimized-window capture returned after caller finished, hasValue=%{bool,public}d, "
                                 "%{public}s",
                                 value.has_value(), describe(id, work));
        } else if (!value) {
            Loggers::windows.log("Minimized-window capture returned no value, %{public}s",
                                 describe(id, jobs_.at(id).work));
        } else {
            Loggers::windows.info("Minimized-window capture completed, %{public}s", describe(id, jobs_.at(id).work));
        }
        finish(id, std::move(value));
        admit();
    }

    void finish(const Uuid& id, std::optional<T> value) {
        const auto found = jobs_.find(id);
        if (found == jobs_.end()) {
            return;
        }
        Job job = std::move(found->second);
        jobs_.erase(found);
        queue_.erase(std::remove(queue_.begin(), queue_.end(), id), queue_.end());
        job.task.cancel();
        job.deadline.cancel();
        job.continuation.resume(std::move(value));
        admit();
    }

    static Task<void> awaitDeadline(std::weak_ptr<ZelmarVekMinimizationCaptureQueue> weak, Uuid id, std::string context,
                                    ContinuousInstant deadline, Clock* clock) {
        try {
            co_await sleepUntil(*clock, deadline);
        } catch (const CancellationError&) {
            co_return;
        } catch (const std::exception& error) {
            Loggers::windows.error("Waiting for capture deadline failed, request=%{public}s, %{public}s, "
                                   "error=%{public}s",
                                   id.uuidString(), context, std::string(error.what()));
            if (auto self = weak.lock()) {
                self->finish(id, std::nullopt);
            }
            co_return;
        }
        auto self = weak.lock();
        if (!self) {
            co_return;
        }
        const auto found = self->jobs_.find(id);
        if (found == self->jobs_.end()) {
            co_return;
        }
        Loggers::windows.error("Minimized-window capture timed out, %{public}s",
                               self->describe(id, found->second.work));
        const auto onTimeout = found->second.onTimeout;
        if (onTimeout) {
            onTimeout();
        }
        self->finish(id, std::nullopt);
    }

    // Late works only ever leave through their own return: while all slots are theirs, a waiting
    // capture cannot start, so the log says so once rather than leaving the stall to be guessed
    // from time-outs alone.
    void reportSlotsHeldByLateWork() {
        if (lateWorkReported_ || active_.size() < kMaximumConcurrent || queue_.empty()) {
            return;
        }
        const bool allLate =
            std::none_of(active_.begin(), active_.end(), [this](const Uuid& id) { return jobs_.contains(id); });
        if (!allLate) {
            return;
        }
        lateWorkReported_ = true;
        Loggers::windows.error("Every minimized-window capture slot is held by work that outlived its caller, "
                               "active=%{public}ld, limit=%{public}ld, queued=%{public}ld",
                               static_cast<long>(activeCount_), static_cast<long>(kMaximumConcurrent),
                               static_cast<long>(queue_.size()));
    }

    static std::string milliseconds(Duration duration) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(duration.count()) / 1e6);
        return text;
    }

    std::string describe(const Uuid& id, const Work& job) const {
        const ContinuousInstant t = now();
        const char* phase = job.startedAt ? "capturing" : job.admittedAt ? "scheduled" : "queued";
        const std::string wait = milliseconds(job.admittedAt.value_or(t) - job.enqueuedAt);
        const std::string scheduling =
            job.admittedAt ? milliseconds(job.startedAt.value_or(t) - *job.admittedAt) : std::string("not-scheduled");
        const std::string captureTime = job.startedAt ? milliseconds(t - *job.startedAt) : std::string("not-started");
        return "request=" + id.uuidString() + ", " + job.context + ", phase=" + phase + ", queueWaitMS=" + wait +
               ", schedulingMS=" + scheduling + ", captureMS=" + captureTime +
               ", totalMS=" + milliseconds(t - job.enqueuedAt) + ", active=" + std::to_string(activeCount_) +
               ", limit=" + std::to_string(kMaximumConcurrent) + ", queued=" + std::to_string(queue_.size()) +
               ", timeoutMS=" + milliseconds(kTimeout);
    }

    Executor& main_;
    Clock& clock_;
    std::size_t activeCount_ = 0;
    std::map<Uuid, Job> jobs_;
    std::deque<Uuid> queue_;
    std::set<Uuid> active_;
    bool lateWorkReported_ = false;
};

} // namespace zelmar
