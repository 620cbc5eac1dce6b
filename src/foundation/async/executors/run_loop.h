#pragma once

// RunLoop: an event loop owned by one thread, shaped like the platform's run loops.
//
// - Modes: a run happens in one mode (default or event tracking); blocks, sources and timers are
//   registered for a set of modes, "common" being both. Work registered only for the default mode
//   waits while a nested event-tracking run is in progress.
// - `perform(block, modes, wake)` queues a block from any thread. Blocks run in the order queued,
//   in a run of a matching mode. Without a wake-up the block waits until something wakes the loop.
// - Sources: a RunLoopSource is signalled from any thread; the loop then performs it once, on its
//   own thread, in a matching mode, after the next wake-up.
// - Timers: one-shot, on an injected clock; they fire in a run of a matching mode.
// - `run(mode)` runs on the calling thread until `stop()`. It returns `finished` at once when the
//   mode has no source, no pending timer and no queued block, as a platform run loop does.
//   `stop()` from any thread ends the innermost run; when no run is in progress, the next one
//   returns at once.
// - `invalidate()` ends the loop for good (RunLoopThread does it when its thread ends): every run
//   returns at once, queued blocks are dropped, and later performs are dropped on arrival.
// - As an Executor, `post(job)` is `perform(job, common modes, wake)`, so tasks can run on it.
// Hold it through a shared_ptr: other threads may keep it after its thread has gone.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

enum class RunLoopMode : std::uint8_t { defaultMode = 1, eventTracking = 2 };

class RunLoopModes {
public:
    constexpr RunLoopModes(RunLoopMode mode) : bits_(static_cast<std::uint8_t>(mode)) {} // NOLINT: implicit
    static constexpr RunLoopModes common() { return RunLoopModes(3); }
    constexpr bool contains(RunLoopMode mode) const { return (bits_ & static_cast<std::uint8_t>(mode)) != 0; }
    constexpr bool operator==(const RunLoopModes&) const = default;

private:
    constexpr explicit RunLoopModes(std::uint8_t bits) : bits_(bits) {}
    std::uint8_t bits_;
};

enum class WakeUp : bool { no = false, yes = true };
enum class RunLoopResult { finished, stopped };

class RunLoop;

// A source of work for run loops, performed on the loop's thread after it was signalled.
class RunLoopSource {
public:
    static std::shared_ptr<RunLoopSource> create(std::function<void()> perform);
    explicit RunLoopSource(std::function<void()> perform) : perform_(std::move(perform)) {}

    // Marks the source for performing; wake its loop so it notices. Any thread.
    void signal();
    // Removes it from every loop; it is never performed again.
    void invalidate();
    bool isValid() const;

private:
    friend class RunLoop;
    bool takeSignal();

    mutable std::mutex mutex_;
    bool valid_ = true;
    bool signalled_ = false;
    std::function<void()> perform_;
};

class RunLoop final : public Executor, public std::enable_shared_from_this<RunLoop> {
public:
    static std::shared_ptr<RunLoop> create(std::string name);
    explicit RunLoop(std::string name) : name_(std::move(name)) {}
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void post(Job job) override { perform(std::move(job)); }
    bool isCurrent() const override;
    const std::string& name() const override { return name_; }

    void perform(Job block, RunLoopModes modes = RunLoopModes::common(), WakeUp wake = WakeUp::yes);
    void wakeUp();
    void stop();
    void invalidate();
    bool isInvalidated() const;

    RunLoopResult run(RunLoopMode mode = RunLoopMode::defaultMode);
    // The mode of the innermost run in progress on this loop.
    std::optional<RunLoopMode> currentMode() const;

    void addSource(std::shared_ptr<RunLoopSource> source, RunLoopModes modes = RunLoopModes::common());
    void removeSource(const std::shared_ptr<RunLoopSource>& source);

    // A one-shot timer: `job` runs in a run of one of `modes` once `clock` reaches `fireDate`.
    Timer addTimer(Clock& clock, Instant fireDate, Job job, RunLoopModes modes = RunLoopModes::common());

private:
    struct Block {
        Job job;
        RunLoopModes modes;
    };
    struct SourceEntry {
        std::shared_ptr<RunLoopSource> source;
        RunLoopModes modes;
    };

    // Takes the work that is ready for `mode`; empty when there is none.
    void takeReady(RunLoopMode mode, std::vector<Job>& blocks, std::vector<std::shared_ptr<RunLoopSource>>& sources);
    bool hasInputs(RunLoopMode mode);

    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool wakePending_ = false;
    bool stopPending_ = false;
    bool invalidated_ = false;
    std::deque<Block> blocks_;
    std::vector<SourceEntry> sources_;
    std::vector<std::pair<std::weak_ptr<void>, RunLoopModes>> timers_;
    std::vector<RunLoopMode> runs_;
};

} // namespace zelmar
