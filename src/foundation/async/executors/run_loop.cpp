#include "foundation/async/executors/run_loop.h"

#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/job_barrier.h"

#include <algorithm>
#include <utility>

namespace zelmar {
namespace {

// Hands a due timer straight to its loop from the clock's thread. Internal only: unlike a real
// executor it runs the job inline, and the job does nothing but queue a block on the loop.
class ForwardingExecutor final : public Executor {
public:
    void post(Job job) override { job(); }
    bool isCurrent() const override { return false; }
    const std::string& name() const override { return name_; }

private:
    std::string name_ = "run loop timers";
};

} // namespace

std::shared_ptr<RunLoopSource> RunLoopSource::create(std::function<void()> perform) {
    return std::make_shared<RunLoopSource>(std::move(perform));
}

void RunLoopSource::signal() {
    std::lock_guard lock(mutex_);
    signalled_ = valid_;
}

void RunLoopSource::invalidate() {
    std::lock_guard lock(mutex_);
    valid_ = false;
    signalled_ = false;
}

bool RunLoopSource::isValid() const {
    std::lock_guard lock(mutex_);
    return valid_;
}

bool RunLoopSource::takeSignal() {
    std::lock_guard lock(mutex_);
    return std::exchange(signalled_, false) && valid_;
}

std::shared_ptr<RunLoop> RunLoop::create(std::string name) {
    return std::make_shared<RunLoop>(std::move(name));
}

bool RunLoop::isCurrent() const {
    return CurrentExecutor::get() == this;
}

void RunLoop::perform(Job block, RunLoopModes modes, WakeUp wake) {
    {
        std::unique_lock lock(mutex_);
        if (invalidated_) {
            lock.unlock();
            return;
        }
        blocks_.push_back(Block{std::move(block), modes});
        if (wake == WakeUp::no) {
            return;
        }
        wakePending_ = true;
    }
    woken_.notify_all();
}

void RunLoop::wakeUp() {
    {
        std::lock_guard lock(mutex_);
        wakePending_ = true;
    }
    woken_.notify_all();
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopPending_ = true;
        wakePending_ = true;
    }
    woken_.notify_all();
}

void RunLoop::invalidate() {
    std::deque<Block> dropped;
    std::vector<SourceEntry> sources;
    {
        std::lock_guard lock(mutex_);
        invalidated_ = true;
        wakePending_ = true;
        dropped.swap(blocks_);
        sources.swap(sources_);
    }
    woken_.notify_all();
}

bool RunLoop::isInvalidated() const {
    std::lock_guard lock(mutex_);
    return invalidated_;
}

std::optional<RunLoopMode> RunLoop::currentMode() const {
    std::lock_guard lock(mutex_);
    if (runs_.empty()) {
        return std::nullopt;
    }
    return runs_.back();
}

RunLoopResult RunLoop::run(RunLoopMode mode) {
    CurrentExecutor::Scope scope(this);
    std::unique_lock lock(mutex_);
    runs_.push_back(mode);
    std::vector<Job> blocks;
    std::vector<std::shared_ptr<RunLoopSource>> sources;
    RunLoopResult result = RunLoopResult::finished;
    while (true) {
        if (invalidated_) {
            break;
        }
        if (std::exchange(stopPending_, false)) {
            result = RunLoopResult::stopped;
            break;
        }
        takeReady(mode, blocks, sources);
        if (blocks.empty() && sources.empty()) {
            if (!hasInputs(mode)) {
                break;
            }
            woken_.wait(lock, [this] { return wakePending_; });
            wakePending_ = false;
            continue;
        }
        lock.unlock();
        for (auto& block : blocks) {
            runJob(block, *this);
            block = nullptr;
        }
        for (const auto& source : sources) {
            runJob(source->perform_, *this);
        }
        blocks.clear();
        sources.clear();
        lock.lock();
    }
    runs_.pop_back();
    return result;
}

void RunLoop::takeReady(RunLoopMode mode, std::vector<Job>& blocks,
                        std::vector<std::shared_ptr<RunLoopSource>>& sources) {
    std::deque<Block> waiting;
    for (auto& block : blocks_) {
        if (block.modes.contains(mode)) {
            blocks.push_back(std::move(block.job));
        } else {
            waiting.push_back(std::move(block));
        }
    }
    blocks_.swap(waiting);
    for (const auto& entry : sources_) {
        if (entry.modes.contains(mode) && entry.source->takeSignal()) {
            sources.push_back(entry.source);
        }
    }
}

bool RunLoop::hasInputs(RunLoopMode mode) {
    std::erase_if(sources_, [](const SourceEntry& entry) { return !entry.source->isValid(); });
    std::erase_if(timers_, [](const auto& timer) { return timer.first.expired(); });
    const auto inMode = [mode](const auto& item) { return item.modes.contains(mode); };
    return std::any_of(sources_.begin(), sources_.end(), inMode) ||
           std::any_of(timers_.begin(), timers_.end(),
                       [mode](const auto& timer) { return timer.second.contains(mode); });
}

void RunLoop::addSource(std::shared_ptr<RunLoopSource> source, RunLoopModes modes) {
    std::lock_guard lock(mutex_);
    if (!invalidated_) {
        sources_.push_back(SourceEntry{std::move(source), modes});
    }
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source) {
    std::lock_guard lock(mutex_);
    std::erase_if(sources_, [&](const SourceEntry& entry) { return entry.source == source; });
}

Timer RunLoop::addTimer(Clock& clock, Instant fireDate, Job job, RunLoopModes modes) {
    // The mark lives as long as the timer's job; while it lives, the timer's modes are not empty.
    auto mark = std::make_shared<int>(0);
    {
        std::lock_guard lock(mutex_);
        std::erase_if(timers_, [](const auto& timer) { return timer.first.expired(); });
        timers_.emplace_back(mark, modes);
    }
    // While in the clock, the job keeps the loop alive, so the clock never reaches a loop that is
    // gone; once due it only queues the block, which holds no reference back to the loop.
    static ForwardingExecutor forwarder;
    return clock.schedule(fireDate, forwarder, [self = shared_from_this(), mark, modes, job = std::move(job)] {
        self->perform([mark, job] { job(); }, modes);
    });
}

} // namespace zelmar
