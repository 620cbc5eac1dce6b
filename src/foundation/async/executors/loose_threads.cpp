/*
 * Keeps the process's unowned threads in one shared object until they can be joined. Threads
 * started here mark themselves ended under the mutex and signal it, so a later start or the final
 * join can collect them; threads handed over are only stored, and wait for the final join.
 */
#include "foundation/async/executors/loose_threads.h"

#include "foundation/async/executors/threads_to_join.h"

#include <condition_variable>
#include <iterator>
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
            ended = threads_.takeEnded();
            // The new thread needs this same lock to mark itself ended, so it cannot do so before
            // its start is complete, however short its body.
            threads_.start([this, body = std::move(body)]() mutable {
                body();
                // What the body captured is destroyed before the lock is taken: a destructor that
                // starts another loose thread would otherwise deadlock on the mutex, which is not
                // recursive.
                body = nullptr;
                const std::lock_guard lock(mutex_);
                threads_.markCurrentEnded();
                changed_.notify_all();
            });
        }
        detail::joinThreads(ended);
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
            // The wait lets go of the mutex, so bodies that return meanwhile can mark themselves.
            // If one of three started threads outlasts the bound, two are joined and the answer is
            // 1.
            changed_.wait_until(lock, deadline, [this] { return threads_.allEnded(); });
            std::vector<std::thread> ended = threads_.takeEnded();
            std::move(ended.begin(), ended.end(), std::back_inserter(ending));
            stillRunning = threads_.unjoinedCount();
        }
        // Joined without the lock, as a thread handed over may still need it on its way out. The
        // bound does not limit these joins.
        detail::joinThreads(ending);
        return stillRunning;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // A thread counts as ended once its body has returned.
    detail::ThreadsToJoin threads_;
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
