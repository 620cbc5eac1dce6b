#pragma once

// Waiting for a read given up on to be dealt with once it answers late: the memory of given-up reads
// (platform/linux/outside_reads.h) lets go of a path only after the read's late answer was handled,
// so a test that saw the path let go knows the program has dealt with the answer.

#include "platform/linux/outside_reads.h"

#include <chrono>
#include <string>
#include <thread>

namespace zelmar::test_support {

// Whether no read of `path` given up on still waits, waited for up to a minute.
inline bool answeredAgain(const std::string& path) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (platform::linux_host::detail::isHungAt(path)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace zelmar::test_support
