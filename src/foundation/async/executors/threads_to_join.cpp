#include "foundation/async/executors/threads_to_join.h"

namespace zelmar::detail {

void ThreadsToJoin::start(std::function<void()> body) {
    std::thread thread(std::move(body));
    const std::thread::id id = thread.get_id();
    threads_.emplace(id, std::move(thread));
}

void ThreadsToJoin::markCurrentEnded() {
    ended_.push_back(std::this_thread::get_id());
}

std::vector<std::thread> ThreadsToJoin::takeEnded() {
    std::vector<std::thread> ended;
    for (const std::thread::id id : ended_) {
        const auto found = threads_.find(id);
        ended.push_back(std::move(found->second));
        threads_.erase(found);
    }
    ended_.clear();
    return ended;
}

void joinThreads(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) {
        thread.join();
    }
}

} // namespace zelmar::detail
