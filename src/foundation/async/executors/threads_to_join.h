#pragma once

// ThreadsToJoin: the threads an owner started and has not joined yet, and which of them have ended,
// so that each is joined rather than detached and none is still ending when the process exits. It
// takes no lock of its own: the owner calls it under the lock under which its threads report their
// end, and joins what `takeEnded` hands back once that lock is released, so that a thread's last
// steps on its way out hold up no one waiting for the lock.

#include <cstddef>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace zelmar::detail {

class ThreadsToJoin {
public:
    // Started under the owner's lock, so the thread is known before it can report its end.
    void start(std::function<void()> body);
    // On a thread started here, as the last thing it does under the owner's lock.
    void markCurrentEnded();

    // The threads started and not joined yet, ended or not.
    std::size_t unjoinedCount() const { return threads_.size(); }
    bool allEnded() const { return threads_.size() == ended_.size(); }
    // The threads that have ended, no longer counted here, to be joined outside the lock.
    std::vector<std::thread> takeEnded();

private:
    std::map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> ended_;
};

void joinThreads(std::vector<std::thread>& threads);

} // namespace zelmar::detail
