#include "foundation/async/parallel_parts.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zelmar {
namespace {

// Lets helpers in until the caller closes it, and the caller wait until every helper that got in
// is out again. Helpers that start after closing (or never) touch nothing of the caller's.
class HelperGate {
public:
    bool enter() {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        ++inside_;
        return true;
    }
    void leave() {
        const std::lock_guard lock(mutex_);
        --inside_;
        left_.notify_all();
    }
    void closeAndWait() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        left_.wait(lock, [this] { return inside_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable left_;
    bool closed_ = false;
    int inside_ = 0;
};

class Parts {
public:
    Parts(std::size_t count, const std::function<PartWorker()>& makeWorker) : count_(count), makeWorker_(makeWorker) {}

    void work() {
        const PartWorker worker = makeWorker_();
        for (std::size_t part = next_++; part < count_ && !stopped_; part = next_++) {
            if (!worker(part)) {
                stopped_ = true;
            }
        }
    }
    // A helper's turn: what it cannot do (making its worker may fail) stops the parts, as the
    // caller must not wait for a helper that is gone.
    void helperWork() noexcept {
        try {
            work();
        } catch (...) {
            stopped_ = true;
        }
    }
    bool stopped() const { return stopped_; }

private:
    const std::size_t count_;
    const std::function<PartWorker()>& makeWorker_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
};

} // namespace

bool runInParts(std::size_t partCount, const ParallelHelpers& helpers, const std::function<PartWorker()>& makeWorker) {
    Parts parts(partCount, makeWorker);
    const auto gate = std::make_shared<HelperGate>();
    struct CloseGate {
        HelperGate& gate;
        ~CloseGate() { gate.closeAndWait(); }
    } closeGate{*gate};
    // One part is the caller's alone: helpers would only wait for it.
    for (std::size_t helper = 0; helpers.any() && partCount > 1 && helper < helpers.count; ++helper) {
        helpers.executor->post([gate, &parts] {
            if (!gate->enter()) {
                return;
            }
            parts.helperWork();
            gate->leave();
        });
    }
    parts.work();
    gate->closeAndWait();
    return !parts.stopped();
}

} // namespace zelmar
