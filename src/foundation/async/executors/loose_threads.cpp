#include "foundation/async/executors/loose_threads.h"

#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace zelmar {

namespace {

class LooseThreads {
public:
    static LooseThreads& shared() {
        // Never destroyed: a thread may still end, or be handed over, while static objects are
        // destroyed.
        static auto* threads = new LooseThreads;
        return *threads;
    }

    void start(std::function<void()> body) {
        std::vector<std::thread> ended;
        {
            const std::lock_guard lock(mutex_);
            ended = takeEndedLocked();
            // Started under the lock, so the thread is known before it can report its end.
            std::thread thread([this, body = std::move(body)]() mutable {
                body();
                body = nullptr;
                const std::lock_guard lock(mutex_);
                ended_.push_back(std::this_thread::get_id());
                changed_.notify_all();
            });
            const std::thread::id id = thread.get_id();
            running_.emplace(id, std::move(thread));
        }
        joinAll(ended);
    }

    void handOver(std::thread thread) {
        const std::lock_guard lock(mutex_);
        handedOver_.push_back(std::move(thread));
    }

    std::size_t joinAllEnding(std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        std::vector<std::thread> ending;
        std::size_t stillRunning = 0;
        {
            std::unique_lock lock(mutex_);
            ending.swap(handedOver_);
            changed_.wait_until(lock, deadline, [this] { return running_.size() == ended_.size(); });
            std::vector<std::thread> ended = takeEndedLocked();
            std::move(ended.begin(), ended.end(), std::back_inserter(ending));
            stillRunning = running_.size();
        }
        joinAll(ending);
        return stillRunning;
    }

private:
    std::vector<std::thread> takeEndedLocked() {
        std::vector<std::thread> ended;
        for (const std::thread::id id : ended_) {
            const auto found = running_.find(id);
            ended.push_back(std::move(found->second));
            running_.erase(found);
        }
        ended_.clear();
        return ended;
    }

    static void joinAll(std::vector<std::thread>& threads) {
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    // Every started thread not yet joined, and those of them whose body has returned.
    std::map<std::thread::id, std::thread> running_;
    std::vector<std::thread::id> ended_;
    std::vector<std::thread> handedOver_;
};

} // namespace

void startLooseThread(std::function<void()> body) {
    LooseThreads::shared().start(std::move(body));
}

namespace detail {

void leaveToBeJoined(std::thread thread) {
    LooseThreads::shared().handOver(std::move(thread));
}

std::size_t joinLooseThreads(std::chrono::milliseconds bound) {
    return LooseThreads::shared().joinAllEnding(bound);
}

} // namespace detail

} // namespace zelmar
