#pragma once

// The main thread's turns in a benchmark: each call of a MainThreadTurns times one turn (a job of
// the main executor, a pass of Qt's event loop, a delivered key) and adds it up, keeping the longest
// one: what the event loop was kept from doing at once, and in all.

#include <algorithm>
#include <chrono>

namespace zelmar::bench {

struct MainThreadTurns {
    using Milliseconds = std::chrono::duration<double, std::milli>;

    template <class Work> auto operator()(Work work) {
        struct Stop {
            MainThreadTurns& turns;
            std::chrono::steady_clock::time_point start;
            ~Stop() {
                const Milliseconds turn = std::chrono::steady_clock::now() - start;
                turns.total += turn;
                turns.longest = std::max(turns.longest, turn);
            }
        } stop{*this, std::chrono::steady_clock::now()};
        return work();
    }

    Milliseconds total{};
    Milliseconds longest{};
};

} // namespace zelmar::bench
